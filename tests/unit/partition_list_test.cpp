#include "partitions/partition_list.h"

#include <gtest/gtest.h>

#include "tests/support/paths.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

using Lines = std::vector<std::string>;
using test::MemoryDisk;
using test::SetEbr;
using test::SetEntry;

Lines LinesOf(const std::vector<ListedPartition>& listed) {
    Lines lines;
    for (const ListedPartition& partition : listed) lines.push_back(partition.line);
    return lines;
}

// Partition lines of the tools' images, compared as text.
TEST(ListPartitions, ImagesMadeByTheTools) {
    struct Case {
        const char* image;
        std::uint32_t bytesPerSector;
        Lines lines;
    };
    const Case cases[] = {
        {"parts-primary.img", 512,
         {" 0:(FAT16,  16.0 MB, F16SMALL)", " 2:( NTFS,  16.0 MB, DATA)",
          " 3:( NTFS,  16.0 MB, Donn\xC3\xA9" "es \xE2\x82\xAC" "10 \xE6\x95\xB0\xE6\x8D\xAE, a volume name long "
          "enough to cross the end of sector 1)"}},
        {"parts-logical.img", 512,
         {" 4:(FAT12,   4.0 MB)", " 5:(FAT16,  40.0 MB, F16LARGE)", " 6:(ExFAT,   8.0 MB)", " 7:( Ext2,   4.0 MB)",
          " 8:( Ext3,   8.0 MB)", " 9:( Ext4,   8.0 MB)"}},
        {"parts-fat32-chs.img", 512,
         {" 0:(FAT32,  39.1 MB, F32LOW)", " 1:(FAT32,  39.1 MB, F32EDGE)", " 2:(FAT32,  39.1 MB, F32HIGH)"}},
        {"parts-4k.img", 4096, {" 0:(FAT32, 160.0 MB, F32BIG)", " 1:( NTFS,  16.0 MB, NTFS4K)", " 2:( Ext4,   8.0 MB)"}},
        // GPT: numbered by the entry's index (entry 3 unused), the type's name and the partition's own name.
        {"gpt-parts.img", 512,
         {" 0:(    -,   1.0 MB) BIOS boot \"BIOS boot\"", " 1:(FAT16,   8.0 MB, ESP) EFI system \"EFI System\"",
          " 3:( NTFS,  16.0 MB, DATA) Microsoft basic data \"Donn\xC3\xA9" "es \xE2\x82\xAC" "10 \xE6\x95\xB0\xE6\x8D\xAE\"",
          " 4:( Ext4,   4.0 MB) Linux file system \"root\"", " 5:(    -,   1.0 MB) Linux swap \"swap\""}},
        {"gpt-4k.img", 4096,
         {" 0:(FAT16,  32.0 MB, F16GPT4K) Microsoft basic data", " 1:( NTFS,  16.0 MB, NTFS4K) Linux file system"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        test::ImageDisk image(test::FixturePath(c.image), c.bytesPerSector);
        ASSERT_TRUE(image.selected);
        const std::vector<ListedPartition> listed = ListPartitions(image.io);
        EXPECT_EQ(LinesOf(listed), c.lines);
        for (const ListedPartition& partition : listed) {   // the record is the line's partition
            EXPECT_EQ(partition.disk, 0u);
            EXPECT_EQ(partition.record.number, ParsePartitionNumber(partition.line)) << partition.line;
        }
        EXPECT_TRUE(image.reporter.errors.empty());
    }
}

// Tables without file systems: names come from the type bytes.
struct TableCase {
    const char* what;
    void (*build)(MemoryDisk& m);
    Lines lines;
};

void RunTableCases(const std::vector<TableCase>& cases) {
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(4096);
        c.build(m);
        EXPECT_EQ(LinesOf(ListPartitions(m.io)), c.lines);
        EXPECT_TRUE(m.reporter.errors.empty());
    }
}

TEST(ListPartitions, PrimarySlots) {
    RunTableCases({
        {"a gap keeps the numbers",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x06, 100, 2048);
             SetEntry(m.memory.Sector(0), 2, 0x1C, 3000, 4096);
         },
         {" 0:(FAT16,   1.0 MB)", " 2:( 0x1C,   2.0 MB)"}},
        {"a type without sectors, or without a start, gets no line",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x07, 100, 0);
             SetEntry(m.memory.Sector(0), 1, 0x07, 0, 2048);
             SetEntry(m.memory.Sector(0), 3, 0x0C, 200, 2048);
         },
         {" 3:(FAT32,   1.0 MB)"}},
        {"a protective entry alone lists nothing",
         [](MemoryDisk& m) { SetEntry(m.memory.Sector(0), 0, 0xEE, 1, 0xFFFFFFFF); },
         {}},
        {"2^32 - 1 sectors",
         [](MemoryDisk& m) { SetEntry(m.memory.Sector(0), 1, 0x07, 2048, 0xFFFFFFFF); },
         {" 1:( NTFS,   2.0 TB)"}},
    });
}

TEST(ListPartitions, ExtendedChains) {
    RunTableCases({
        {"an extended partition alone: logical partitions from 4",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x0F, 100, 3000);
             SetEbr(m, 100, 0x07, 10, 2048, 500);
             SetEbr(m, 600, 0x83, 10, 4096, 0);
         },
         {" 4:( NTFS,   1.0 MB)", " 5:( 0x83,   2.0 MB)"}},
        {"two extended entries: only the later chain is walked",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 500);
             SetEntry(m.memory.Sector(0), 1, 0x85, 1000, 500);
             SetEbr(m, 100, 0x07, 10, 2048, 0);
             SetEbr(m, 1000, 0x0B, 10, 2048, 0);
         },
         {" 4:(FAT32,   1.0 MB)"}},
        {"an EBR whose first entry links on is passed over without a number",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             SetEbr(m, 100, 0x05, 50, 0, 0);      // on to 100 + 50
             SetEbr(m, 150, 0x0E, 10, 2048, 0);
         },
         {" 4:(FAT16,   1.0 MB)"}},
        {"an empty first entry still gets a line",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             SetEbr(m, 100, 0x00, 0, 0, 300);
             SetEbr(m, 400, 0x07, 1, 2048, 0);
         },
         {" 4:( 0x00,   0.0 MB)", " 5:( NTFS,   1.0 MB)"}},
        {"three primary and six logical partitions: 8 lines",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x01, 10, 2048);
             SetEntry(m.memory.Sector(0), 1, 0x01, 20, 2048);
             SetEntry(m.memory.Sector(0), 2, 0x05, 1000, 2000);
             SetEntry(m.memory.Sector(0), 3, 0x01, 30, 2048);
             for (std::uint32_t i = 0; i < 6; ++i) SetEbr(m, 1000 + 100 * i, 0x06, 1, 2048, 100 * (i + 1));
         },
         {" 0:(FAT12,   1.0 MB)", " 1:(FAT12,   1.0 MB)", " 3:(FAT12,   1.0 MB)", " 4:(FAT16,   1.0 MB)",
          " 5:(FAT16,   1.0 MB)", " 6:(FAT16,   1.0 MB)", " 7:(FAT16,   1.0 MB)", " 8:(FAT16,   1.0 MB)"}},
        {"a first entry that links back to its own EBR ends the walk",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x07, 10, 2048);
             SetEntry(m.memory.Sector(0), 1, 0x05, 100, 3000);
             SetEbr(m, 100, 0x05, 0, 0, 0);
         },
         {" 0:( NTFS,   1.0 MB)"}},
        {"a long chain of links is given up",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             for (std::uint32_t i = 0; i < 200; ++i) SetEbr(m, 100 + i, 0x05, 1, 0, 0);
             SetEbr(m, 300, 0x07, 1, 2048, 0);
         },
         {}},
        {"second entries that loop back end the walk, lines kept",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             SetEbr(m, 100, 0x07, 1, 2048, 200);
             SetEbr(m, 300, 0x0B, 1, 2048, 200);   // links to itself
         },
         {" 4:( NTFS,   1.0 MB)", " 5:(FAT32,   1.0 MB)"}},
    });
}

TEST(ListPartitions, ReadFailures) {
    MemoryDisk m(4096);
    SetEntry(m.memory.Sector(0), 0, 0x07, 10, 2048);
    SetEntry(m.memory.Sector(0), 1, 0x05, 100, 3000);
    SetEbr(m, 100, 0x0C, 1, 2048, 200);
    SetEbr(m, 300, 0x0C, 1, 2048, 0);

    m.faults.failReadsAt = {300};   // the second EBR: the walk ends, the lines so far stay
    EXPECT_EQ(LinesOf(ListPartitions(m.io)), (Lines{" 0:( NTFS,   1.0 MB)", " 4:(FAT32,   1.0 MB)"}));
    EXPECT_EQ(m.reporter.errors, (std::vector<std::string>{"Error read sector 300:Input/output error"}));

    m.reporter.errors.clear();
    m.faults.failReadsAt = {10};    // a boot sector: the partition keeps its line, named by its type
    const Lines lines = LinesOf(ListPartitions(m.io));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " 0:( NTFS,   1.0 MB)");
    EXPECT_EQ(m.reporter.errors, (std::vector<std::string>{"Error read sector 10:Input/output error"}));   // once

    m.reporter.errors.clear();
    m.faults.failReadsAt = {0};     // sector 0: nothing
    EXPECT_TRUE(ListPartitions(m.io).empty());
    EXPECT_EQ(m.reporter.errors.size(), 1u);
}

TEST(ParsePartitionNumber, HeadOfALine) {
    struct Case {
        std::string text;
        std::int32_t number;
    };
    const Case cases[] = {
        {" 7:(FAT32,   2.0 GB)", 7},
        {"10:( NTFS,  48.8 GB, DATA)", 10},
        {" 0:( 0x1C,   1.0 MB)", 0},
        {"", -1},
        {"/7:(FAT32)", -1},
        {"  :/ 12", -1},
        {"no digits at all", -1},
        {std::string(62, ' ') + "5", -1},   // beyond the 62 characters looked at
        {std::string(61, ' ') + "58", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePartitionNumber(c.text), c.number) << '"' << c.text << '"';
}

// Other disks are hd1, hd2, ... in the order given; one that cannot be
// opened keeps its number and adds nothing, as does a GPT disk (the loader
// finds another disk's partitions in its MBR table), and nothing past hd7 is listed.
TEST(ListOtherDisksPartitions, NumberedInTheOrderGiven) {
    const std::string fat32 = test::FixturePath("parts-fat32-chs.img");
    const std::string missing = fat32 + ".missing";
    const std::vector<ListedPartition> listed =
        ListOtherDisksPartitions({fat32, missing, test::FixturePath("gpt-parts.img"), fat32, fat32, fat32, fat32, fat32});
    Lines expected;
    std::vector<std::pair<unsigned, std::int32_t>> expectedPartitions;
    for (unsigned disk : {1, 4, 5, 6, 7})   // hd3, a GPT disk, offers none
        for (const char* line : {" 0:(FAT32,  39.1 MB, F32LOW)", " 1:(FAT32,  39.1 MB, F32EDGE)",
                                 " 2:(FAT32,  39.1 MB, F32HIGH)"}) {
            expected.push_back(DiskName(disk) + " " + line);
            expectedPartitions.emplace_back(disk, static_cast<std::int32_t>(expectedPartitions.size() % 3));
        }
    EXPECT_EQ(LinesOf(listed), expected);
    std::vector<std::pair<unsigned, std::int32_t>> partitions;
    for (const ListedPartition& p : listed) partitions.emplace_back(p.disk, p.record.number);
    EXPECT_EQ(partitions, expectedPartitions);   // each line knows its disk and partition
    EXPECT_TRUE(ListOtherDisksPartitions({}).empty());
}

// Another disk's lines carry its name in front; the number after it is the
// partition's, and a name that is no BIOS disk is no prefix.
TEST(DiskPartitionLine, NameInFrontOfAnotherDisksLine) {
    const std::string line = " 4:(FAT16,  16.0 MB, BOOT)";
    EXPECT_EQ(DiskPartitionLine(0, line), line);
    EXPECT_EQ(DiskPartitionLine(1, line), "hd1  4:(FAT16,  16.0 MB, BOOT)");
    struct Case {
        std::string text;
        std::int32_t number;
    };
    const Case cases[] = {
        {DiskPartitionLine(7, line), 4},
        {"HD2 10:( NTFS,  48.8 GB, DATA)", 10},
        {line, 4},
        {"hd8  3:(FAT32)", 8},    // no BIOS disk: the first digits count, as in any text
        {"hd1", 1},               // a name alone is no line of another disk
        {"hd3 :/", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePartitionNumber(c.text), c.number) << c.text;
    for (unsigned disk = 0; disk <= kMaxBiosDisk; ++disk) EXPECT_EQ(ParseDiskName(DiskName(disk)), disk);
    for (const char* name : {"hd", "hd-1", "sda", "hd10", "fd0"}) EXPECT_FALSE(ParseDiskName(name)) << name;
}

}  // namespace
}  // namespace tolvin
