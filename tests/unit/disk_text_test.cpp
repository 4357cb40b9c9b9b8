#include "disk/disk_text.h"

#include <gtest/gtest.h>

#include "disk/disk_list.h"

namespace tolvin {
namespace {

TEST(FormatDiskSize, UnitsAndRounding) {
    struct Case {
        std::uint64_t sectors;
        std::uint32_t bytesPerSector;
        bool padded;
        const char* text;
    };
    constexpr std::uint64_t kMiB = 2048;   // sectors of 512 bytes
    const Case cases[] = {
        {999 * kMiB + 819, 512, false, "999.4 MB"},          // 999.40 MB
        {999 * kMiB + 1024, 512, false, "1.0 GB"},           // exactly 999.5 MB
        {1000 * kMiB, 512, false, "1.0 GB"},                 // 1,048,576,000 bytes
        {1000 * kMiB / 8, 4096, false, "1.0 GB"},            // the same bytes in 4096-byte sectors
        {999ull * 1024 * kMiB + 400 * kMiB, 512, false, "999.4 GB"},
        {999ull * 1024 * kMiB + 615 * kMiB, 512, false, "1.0 TB"},   // 999.6 GB
        {999ull * 1024 * kMiB + 512 * kMiB, 512, false, "1.0 TB"},   // exactly 999.5 GB
        {0xFFFFFFFFull, 512, true, "  2.0 TB"},
        {32768, 512, true, " 16.0 MB"},
        {0, 512, true, "  0.0 MB"},
        {160 * 256, 4096, true, "160.0 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDiskSize(c.sectors, c.bytesPerSector, c.padded), c.text) << c.sectors;
}

TEST(DiskLine, BusModelSizeAndPlaces) {
    EXPECT_EQ(BusTypeName(7), "USB");
    EXPECT_EQ(BusTypeName(11), "SATA");
    EXPECT_EQ(BusTypeName(0), "Unknown");
    EXPECT_EQ(BusTypeName(17), "Unknown");
    // The vendor's own trailing blanks stay between it and the product.
    EXPECT_EQ(ModelText("ATA     ", "QEMU HARDDISK   "), "ATA     QEMU HARDDISK");
    EXPECT_EQ(ModelText("", "Samsung SSD 870 "), "Samsung SSD 870");
    EXPECT_EQ(ModelText("", std::string(200, 'M')).size(), kMaxModelBytes);
    EXPECT_EQ(FormatDiskLine("SATA", "Disk", "465.8 GB", "C: D:"), "SATA: Disk (465.8 GB, C: D:)");
    EXPECT_EQ(FormatDiskLine("USB", "Stick", "14.9 GB", ""), "USB: Stick (14.9 GB)");
}

}  // namespace
}  // namespace tolvin
