#include "partitions/fs_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/le_bytes.h"
#include "tests/support/paths.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

using test::MemoryDisk;

constexpr std::uint32_t kStart = 8;

void Text(std::uint8_t* sector, std::size_t at, const char* text) { std::memcpy(sector + at, text, std::strlen(text)); }

void FatBoot(std::uint8_t* s, const char* typeText, std::size_t at, std::uint16_t total16, std::uint32_t total32) {
    s[0] = 0xEB;
    Text(s, 3, "MSWIN4.1");
    PutLe16(s + 19, total16);
    PutLe32(s + 32, total32);
    Text(s, at, typeText);
}

void ExtSuperblock(std::uint8_t* s, std::uint32_t revision, std::uint32_t compat, std::uint32_t incompat) {
    PutLe16(s + 56, 0xEF53);
    PutLe32(s + 76, revision);
    PutLe32(s + 92, compat);
    PutLe32(s + 96, incompat);
}

TEST(ProbeFileSystem, BootSectorsAndSuperblocks) {
    using Setup = std::function<void(std::uint8_t* first, std::uint8_t* third)>;
    struct Case {
        const char* what;
        std::uint32_t type;
        Setup setup;
        std::uint32_t code;
        FsKind kind;
        const char* name;
    };
    const Case cases[] = {
        {"NTFS", 0x07, [](auto* s, auto*) { s[0] = 0xEB; Text(s, 3, "NTFS    "); }, 0x07, kFsNtfs, "NTFS"},
        {"ntfs in lower case", 0x00, [](auto* s, auto*) { s[0] = 0xEB; Text(s, 3, "ntfs    "); }, 0x07, kFsNtfs, "NTFS"},
        {"NTFS without the short jump falls back on the type", 0x0C,
         [](auto* s, auto*) { s[0] = 0xE9; Text(s, 3, "NTFS    "); }, 0x0C, kFsFat32, "FAT32"},
        {"EXFAT in capitals", 0x07, [](auto* s, auto*) { s[0] = 0xEB; Text(s, 3, "EXFAT   "); }, 0x77, kFsExfat, "ExFAT"},
        {"FAT16 of 65536 sectors", 0x06, [](auto* s, auto*) { FatBoot(s, "FAT16   ", 54, 0, 65536); }, 0x04, kFsFat16, "FAT16"},
        {"FAT16 of 65537 sectors", 0x06, [](auto* s, auto*) { FatBoot(s, "FAT16   ", 54, 0, 65537); }, 0x06, kFsFat16, "FAT16"},
        {"FAT16 of 16450560 sectors", 0x06, [](auto* s, auto*) { FatBoot(s, "FAT16   ", 54, 0, 16450560); }, 0x06, kFsFat16, "FAT16"},
        {"FAT16 of 16450561 sectors", 0x06, [](auto* s, auto*) { FatBoot(s, "FAT16   ", 54, 0, 16450561); }, 0x0E, kFsFat16, "FAT16"},
        {"FAT16: the 16-bit total counts when the 32-bit one is 0", 0x06,
         [](auto* s, auto*) { FatBoot(s, "FAT16   ", 54, 40000, 0); }, 0x04, kFsFat16, "FAT16"},
        {"FAT16: the 16-bit total is ignored beside a 32-bit one", 0x06,
         [](auto* s, auto*) { FatBoot(s, "FAT16   ", 54, 40000, 70000); }, 0x06, kFsFat16, "FAT16"},
        {"FAT12 whose type byte says FAT16", 0x06, [](auto* s, auto*) { FatBoot(s, "FAT12   ", 54, 8000, 0); }, 0x01, kFsFat12, "FAT12"},
        {"FAT32 type text in lower case", 0x0B, [](auto* s, auto*) { FatBoot(s, "fat32   ", 82, 0, 100); }, 0x0B, kFsFat32, "FAT32"},
        {"ext2: revision 0, whatever the flags", 0x83, [](auto*, auto* t) { ExtSuperblock(t, 0, 0x0C, 0x240); }, 0x83, kFsExt2, "Ext2"},
        {"ext2: no journal", 0x83, [](auto*, auto* t) { ExtSuperblock(t, 1, 0x08, 0x02); }, 0x83, kFsExt2, "Ext2"},
        {"ext3: journal alone", 0x83, [](auto*, auto* t) { ExtSuperblock(t, 1, 0x04, 0x02); }, 0x83, kFsExt3, "Ext3"},
        {"ext3: journal and extended attributes", 0x83, [](auto*, auto* t) { ExtSuperblock(t, 1, 0x0C, 0x02); }, 0x83, kFsExt3, "Ext3"},
        {"ext4: extents", 0x83, [](auto*, auto* t) { ExtSuperblock(t, 1, 0x0C, 0x0242); }, 0x83, kFsExt4, "Ext4"},
        {"type 0x83 without the ext magic", 0x83, [](auto*, auto*) {}, 0x83, kFsUnknown, "0x83"},
        {"ext magic found whatever the type byte", 0x00, [](auto*, auto* t) { ExtSuperblock(t, 1, 0x04, 0); }, 0x83, kFsExt3, "Ext3"},
        {"unformatted 0x0C", 0x0C, [](auto*, auto*) {}, 0x0C, kFsFat32, "FAT32"},
        {"unformatted 0x1C", 0x1C, [](auto*, auto*) {}, 0x1C, kFsUnknown, "0x1C"},
        {"unformatted 0x0E", 0x0E, [](auto*, auto*) {}, 0x0E, kFsFat16, "FAT16"},
        {"unformatted 0x01", 0x01, [](auto*, auto*) {}, 0x01, kFsFat12, "FAT12"},
        {"unformatted 0x0F", 0x0F, [](auto*, auto*) {}, 0x0F, kFsExtended, "Extend"},
        {"0x85 is no extended kind", 0x85, [](auto*, auto*) {}, 0x85, kFsUnknown, "0x85"},
        {"nothing and type 0", 0x00, [](auto*, auto*) {}, 0x00, kFsUnknown, "0x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(32);
        c.setup(m.memory.Sector(kStart), m.memory.Sector(kStart + 2));
        const ProbeResult probe = ProbeFileSystem(m.io, kStart, c.type);
        EXPECT_EQ(probe.code, c.code);
        EXPECT_EQ(KindOfProbe(probe), c.kind);
        EXPECT_EQ(FsKindName(KindOfProbe(probe), c.type), c.name);
        EXPECT_TRUE(m.reporter.errors.empty());
    }
}

TEST(ProbeFileSystem, Fat32AroundTheChsLimit) {
    struct Case {
        std::uint32_t start, total, code;
    };
    const Case cases[] = {
        {2048, kChsLimitSectors - 2048, 0x0B},       // ends exactly at the limit
        {2048, kChsLimitSectors - 2047, 0x0C},       // one sector more
        {kChsLimitSectors + 1, 100, 0x0C},           // starts beyond it
        {0xFFFFFF00u, 0x200, 0x0C},                  // start + total beyond 2^32: no wrap-around
    };
    for (const Case& c : cases) {
        // The boot sector is served at any LBA: a device that answers every read with it.
        class BootSectorDevice final : public SectorDevice {
        public:
            explicit BootSectorDevice(std::uint32_t total) { FatBoot(sector, "FAT32   ", 82, 0, total); }
            IoStatus Read(std::uint64_t, void* buffer, std::uint32_t) override {
                std::memcpy(buffer, sector, 512);
                return IoStatus::Success();
            }
            IoStatus Write(std::uint64_t, const void*, std::uint32_t) override { return IoStatus::Success(); }
            DiskGeometry Geometry() const override { return {255, 63, 512, ~0ull}; }
            std::uint8_t sector[512] = {};
        };
        test::RecordingReporter reporter;
        TargetDisk disk;
        disk.device = std::make_unique<BootSectorDevice>(c.total);
        ReadDiskGeometry(disk);
        DiskIo io{disk, reporter};
        EXPECT_EQ(ProbeFileSystem(io, c.start, 0).code, c.code) << c.start << " + " << c.total;
    }
}

TEST(ProbeFileSystem, AFailedReadPassesTheTypeThrough) {
    for (std::uint32_t failing : {kStart, kStart + 2}) {
        MemoryDisk m(32);
        ExtSuperblock(m.memory.Sector(kStart + 2), 1, 0x04, 0);
        m.faults.failReadsAt = {failing};
        EXPECT_EQ(ProbeFileSystem(m.io, kStart, 0x17).code, 0x17u);
        EXPECT_EQ(m.reporter.errors.size(), 1u);   // the read reported itself
    }
}

// The real tools' file systems, from the run's fixture images.
TEST(ProbeFileSystem, FileSystemsMadeByTheTools) {
    struct Case {
        const char* image;
        std::uint32_t bytesPerSector, start, code;
        FsKind kind;
    };
    const Case cases[] = {
        {"parts-primary.img", 512, 2048, 0x04, kFsFat16},
        {"parts-primary.img", 512, 34816, 0x07, kFsNtfs},
        {"parts-fat32-chs.img", 512, 2048, 0x0B, kFsFat32},
        {"parts-fat32-chs.img", 512, kChsLimitSectors - 80000, 0x0B, kFsFat32},
        {"parts-fat32-chs.img", 512, kChsLimitSectors, 0x0C, kFsFat32},
        {"parts-4k.img", 4096, 256, 0x0B, kFsFat32},
        {"parts-4k.img", 4096, 41216, 0x07, kFsNtfs},
        {"parts-4k.img", 4096, 45312, 0x83, kFsExt4},   // the superblock lies inside the first 4096-byte sector
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " at " + std::to_string(c.start));
        test::ImageDisk image(test::FixturePath(c.image), c.bytesPerSector);
        ASSERT_TRUE(image.selected);
        const ProbeResult probe = ProbeFileSystem(image.io, c.start, 0);
        EXPECT_EQ(probe.code, c.code);
        EXPECT_EQ(KindOfProbe(probe), c.kind);
        EXPECT_TRUE(image.reporter.errors.empty());
    }
}

}  // namespace
}  // namespace tolvin
