#include "disk/sector_device.h"

#include <gtest/gtest.h>

#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t bytes) {
    std::vector<std::uint8_t> v(bytes);
    for (std::size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 512);
    return v;
}

TEST(SectorFile, ReadsAndWritesWholeSectorsByLba) {
    test::TempFile file;
    file.Write(Pattern(8 * 512));
    IoStatus status;
    auto device = OpenSectorFile(file.path(), status);
    ASSERT_TRUE(device) << status.systemText;
    EXPECT_EQ(device->Geometry().totalSectors, 8u);
    EXPECT_EQ(device->Geometry().bytesPerSector, 512u);

    std::vector<std::uint8_t> two(1024);
    ASSERT_TRUE(device->Read(3, two.data(), 2));
    const auto original = Pattern(8 * 512);
    EXPECT_TRUE(std::equal(two.begin(), two.end(), original.begin() + 3 * 512));

    std::vector<std::uint8_t> ones(512, 0x11);
    ASSERT_TRUE(device->Write(7, ones.data(), 1));
    const auto after = file.Read();
    ASSERT_EQ(after.size(), 8u * 512);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 7 * 512, original.begin()));
    EXPECT_EQ(after[7 * 512], 0x11);
    EXPECT_EQ(after.back(), 0x11);
}

TEST(SectorFile, TransfersPastTheEndFailAndChangeNothing) {
    test::TempFile file;
    file.Write(Pattern(4 * 512));
    IoStatus status;
    auto device = OpenSectorFile(file.path(), status);
    ASSERT_TRUE(device);
    std::vector<std::uint8_t> buffer(2 * 512, 0xEE);
    EXPECT_FALSE(device->Read(3, buffer.data(), 2));
    EXPECT_FALSE(device->Write(3, buffer.data(), 2));
    EXPECT_FALSE(device->Write(~0ull, buffer.data(), 1));   // lba + count would wrap
    EXPECT_EQ(file.Read(), Pattern(4 * 512));
}

TEST(SectorFile, ShortReadIsAFailure) {
    test::TempFile file;
    file.Write(Pattern(4 * 512));
    IoStatus status;
    auto device = OpenSectorFile(file.path(), status);
    ASSERT_TRUE(device);
    file.Resize(3 * 512 + 100);   // the file shrinks under the device: the last sector is cut short
    std::vector<std::uint8_t> buffer(2 * 512);
    const IoStatus read = device->Read(2, buffer.data(), 2);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.systemError, 0u);
    // The system saw no error, so the reason is ours, in the user's language.
    EXPECT_EQ(IoStatusText(read, Language::English), MessageText(kTextShortTransfer));
    EXPECT_EQ(IoStatusText(read, Language::SimplifiedChinese), MessageText(kTextShortTransfer, Language::SimplifiedChinese));
}

TEST(SectorFile, MissingFileReportsTheSystemError) {
    IoStatus status;
    auto device = OpenSectorFile(test::TempFile().path() + ".missing", status);
    EXPECT_FALSE(device);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.systemError, 0u);
    EXPECT_FALSE(status.systemText.empty());
}

TEST(SectorFile, SectorSizeForImagesAndOffsetsBeyondFourGiB) {
    test::TempFile file;
    file.Write({});
    file.Resize(5ull << 30);   // sparse: 5 GiB
    IoStatus status;
    auto device = OpenSectorFile(file.path(), status, 4096);
    ASSERT_TRUE(device) << status.systemText;
    EXPECT_EQ(device->Geometry().bytesPerSector, 4096u);
    const std::uint64_t lba = (4ull << 30) / 4096 + 3;   // byte offset past 2^32
    std::vector<std::uint8_t> sector(4096, 0x5A), back(4096);
    ASSERT_TRUE(device->Write(lba, sector.data(), 1));
    ASSERT_TRUE(device->Read(lba, back.data(), 1));
    EXPECT_EQ(back, sector);
    ASSERT_TRUE(device->Read(lba - 1, back.data(), 1));
    EXPECT_EQ(back, std::vector<std::uint8_t>(4096, 0));
}

}  // namespace
}  // namespace tolvin
