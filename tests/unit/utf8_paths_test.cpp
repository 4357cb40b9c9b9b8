// File names are UTF-8 inside the program: a name with characters that no
// ANSI code page holds whole is written, found, read and opened as a disk
// under that very name (on Windows through the UTF-16 calls).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "common/utf8_path.h"
#include "disk/file_bytes.h"
#include "disk/sector_device.h"
#include "graphics/bmp_reader.h"
#include "graphics/default_pictures.h"

namespace tolvin {
namespace {

TEST(Utf8Paths, AnyNameIsWrittenFoundAndOpened) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvin-names-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    const std::string name = "disk \xc3\xa4 1 \xe7\xa3\x81.img";   // a-umlaut: no GBK; the Chinese character: no 1252
    const std::string path = Utf8FromPath(folder / PathFromUtf8(name));

    const std::vector<std::uint8_t> bytes(4 * 512, 0x5A);
    std::string systemText;
    ASSERT_TRUE(ReplaceFileBytes(path, bytes.data(), bytes.size(), systemText)) << systemText;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(Utf8FromPath(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{name});

    std::vector<std::uint8_t> read;
    EXPECT_TRUE(ReadFileBytes(path, 1 << 20, read, systemText)) << systemText;
    EXPECT_EQ(read, bytes);
    IoStatus status;
    const auto device = OpenSectorFile(path, status);
    ASSERT_TRUE(device) << status.systemText;
    EXPECT_EQ(device->Geometry().totalSectors, 4u);

    const auto picture = DefaultPictureBmp(kDefaultPicture1, Language::English);
    const std::string picturePath = Utf8FromPath(folder / PathFromUtf8("\xe8\x8f\x9c\xe5\x8d\x95 \xc3\xa4.bmp"));
    ASSERT_TRUE(ReplaceFileBytes(picturePath, picture.data(), picture.size(), systemText)) << systemText;
    Failure error;
    EXPECT_TRUE(LoadBmpFile(picturePath, error)) << FailureText(error);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tolvin
