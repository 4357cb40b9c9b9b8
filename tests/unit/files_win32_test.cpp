// The dialog program's whole-file helpers, run under Wine.
#include "win32/files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST(ReadWholeFile, CapacityEdgesAndEmptyFiles) {
    test::TempFile file("whole");
    const auto bytes = Pattern(1000);
    file.Write(bytes);
    const struct {
        std::uint32_t capacity;
        bool ok;
    } cases[] = {{1000, true}, {999, false}, {4096, true}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(4096, 0xEE);
        std::uint32_t size = 0;
        EXPECT_EQ(win32::ReadWholeFile(file.path().c_str(), buffer.data(), c.capacity, &size), c.ok) << c.capacity;
        if (c.ok) {
            EXPECT_EQ(size, 1000u);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
            EXPECT_EQ(buffer[1000], 0xEE);   // the rest of the buffer keeps what it held
        }
    }
    file.Write({});
    std::uint8_t buffer[16];
    EXPECT_FALSE(win32::ReadWholeFile(file.path().c_str(), buffer, sizeof buffer));
    EXPECT_FALSE(win32::ReadWholeFile((file.path() + ".missing").c_str(), buffer, sizeof buffer));
}

TEST(WriteWholeFile, ReplacesTheOldFileOnlyWhenTheNewOneIsWritten) {
    test::TempFile file("save");
    file.Write(Pattern(5000));
    const auto fresh = Pattern(300);
    ASSERT_TRUE(win32::WriteWholeFile(file.path().c_str(), fresh.data(), static_cast<std::uint32_t>(fresh.size())));
    EXPECT_EQ(file.Read(), fresh);   // shorter than before: nothing of the old content is left

    // A file that cannot be replaced (another program has it open and shares
    // no deletion) keeps its old content, and no temporary file is left beside it.
    const HANDLE held = CreateFileA(file.path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto other = Pattern(700);
    EXPECT_FALSE(win32::WriteWholeFile(file.path().c_str(), other.data(), static_cast<std::uint32_t>(other.size())));
    CloseHandle(held);
    EXPECT_EQ(file.Read(), fresh);
    const std::filesystem::path folder = std::filesystem::path(file.path()).parent_path();
    const std::string stem = std::filesystem::path(file.path()).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name != stem && name.rfind(stem, 0) == 0) << "left behind: " << name;
    }

    // A folder that does not exist: nothing is made.
    EXPECT_FALSE(win32::WriteWholeFile((file.path() + ".none\\inner.bin").c_str(), other.data(), 700));
}

}  // namespace
}  // namespace tolvin
