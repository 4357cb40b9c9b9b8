#include "partitions/partition_walk.h"

#include <gtest/gtest.h>

#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

using test::MemoryDisk;
using test::SetEbr;
using test::SetEntry;

std::vector<std::int32_t> NumbersOf(const PartitionWalkResult& walk) {
    std::vector<std::int32_t> numbers;
    for (const auto& record : walk.records) numbers.push_back(record.number);
    return numbers;
}

// How the walk ends, on small hand-built tables.
TEST(WalkPartitions, Endings) {
    struct Case {
        const char* what;
        void (*build)(MemoryDisk& m);
        std::vector<std::int32_t> numbers;
        WalkEnd end;
        std::uint64_t endLba;
        std::size_t errors;
    };
    const Case cases[] = {
        {"primary and logical partitions to the chain's end",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x07, 10, 2048);
             SetEntry(m.memory.Sector(0), 1, 0x0F, 100, 3000);
             SetEbr(m, 100, 0x07, 1, 2048, 200);
             SetEbr(m, 300, 0x0B, 1, 2048, 0);
         },
         {0, 4, 5}, WalkEnd::Done, 0, 0},
        {"no partition at all", [](MemoryDisk&) {}, {}, WalkEnd::Done, 0, 0},
        {"second entries that link back to an EBR read before",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             SetEbr(m, 100, 0x07, 1, 2048, 200);
             SetEbr(m, 300, 0x0B, 1, 2048, 200);   // links to itself
         },
         {4, 5}, WalkEnd::Loop, 300, 0},
        {"a first entry that links to its own EBR",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x07, 10, 2048);
             SetEntry(m.memory.Sector(0), 1, 0x05, 100, 3000);
             SetEbr(m, 100, 0x05, 0, 0, 0);
         },
         {0}, WalkEnd::Loop, 100, 0},
        {"more EBRs than the walk follows",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             for (std::uint32_t i = 0; i < 200; ++i) SetEbr(m, 100 + i, 0x05, 1, 0, 0);
         },
         {}, WalkEnd::TooLong, 100 + kMaxEbrSteps, 0},
        {"an EBR that cannot be read",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             SetEbr(m, 100, 0x07, 1, 2048, 200);
             SetEbr(m, 300, 0x0B, 1, 2048, 0);
             m.faults.failReadsAt = {300};
         },
         {4}, WalkEnd::ReadError, 300, 1},
        {"sector 0 that cannot be read",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x07, 10, 2048);
             m.faults.failReadsAt = {0};
         },
         {}, WalkEnd::ReadError, 0, 1},
        {"the eighth record with more chain behind it",
         [](MemoryDisk& m) {
             for (std::size_t slot : {0, 1, 3}) SetEntry(m.memory.Sector(0), slot, 0x01, 10, 2048);
             SetEntry(m.memory.Sector(0), 2, 0x05, 1000, 2000);
             for (std::uint32_t i = 0; i < 6; ++i) SetEbr(m, 1000 + 100 * i, 0x06, 1, 2048, 100 * (i + 1));
         },
         {0, 1, 3, 4, 5, 6, 7, 8}, WalkEnd::RecordLimit, 1500, 0},
        {"the eighth record at the chain's end",
         [](MemoryDisk& m) {
             for (std::size_t slot : {0, 1, 3}) SetEntry(m.memory.Sector(0), slot, 0x01, 10, 2048);
             SetEntry(m.memory.Sector(0), 2, 0x05, 1000, 2000);
             for (std::uint32_t i = 0; i < 5; ++i) SetEbr(m, 1000 + 100 * i, 0x06, 1, 2048, i < 4 ? 100 * (i + 1) : 0);
         },
         {0, 1, 3, 4, 5, 6, 7, 8}, WalkEnd::Done, 0, 0},
        {"a logical partition beyond 32-bit sector numbers",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             SetEbr(m, 100, 0x07, 0xFFFFFFF0u, 2048, 0);
         },
         {}, WalkEnd::OutOfRange, 100 + 0xFFFFFFF0ull, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(4096);
        c.build(m);
        const PartitionWalkResult walk = WalkPartitions(m.io);
        EXPECT_EQ(NumbersOf(walk), c.numbers);
        EXPECT_EQ(walk.end, c.end);
        EXPECT_EQ(walk.endLba, c.endLba);
        EXPECT_EQ(m.reporter.errors.size(), c.errors);
    }
}

TEST(WalkPartitions, RecordsCarryWhatTheTableAndTheSectorsSay) {
    MemoryDisk m(4096);
    SetEntry(m.memory.Sector(0), 1, 0x0F, 100, 3000);
    SetEbr(m, 100, 0x07, 16, 2048, 0);   // named NTFS by its type: no boot sector to read a name from
    const PartitionWalkResult walk = WalkPartitions(m.io);
    ASSERT_EQ(walk.records.size(), 1u);
    const PartitionRecord& r = walk.records[0];
    EXPECT_EQ(r.number, 4);
    EXPECT_EQ(r.firstLba, 116u);
    EXPECT_EQ(r.sectors, 2048u);
    EXPECT_EQ(r.type, 0x07);
    EXPECT_EQ(r.kind, kFsNtfs);
    EXPECT_EQ(r.label, "");
}

// A sector that cannot be read while a partition is examined is reported
// once, whichever reader comes to it first; the partition keeps its record,
// named by its type byte.
TEST(WalkPartitions, EachFailedSectorIsReportedOncePerPartition) {
    struct Case {
        const char* what;
        std::uint8_t type;
        std::uint32_t failAt;   // relative to the partition's start
        FsKind kind;
    };
    const Case cases[] = {
        {"the boot sector of an NTFS partition", 0x07, 0, kFsNtfs},
        {"the boot sector of a FAT16 partition", 0x06, 0, kFsFat16},
        {"the boot sector of a FAT32 partition", 0x0C, 0, kFsFat32},
        {"the superblock sector of an NTFS-typed partition without a boot sector", 0x07, 2, kFsNtfs},
        {"the superblock sector of a FAT32-typed partition without a boot sector", 0x0C, 2, kFsFat32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(4096);
        SetEntry(m.memory.Sector(0), 0, c.type, 64, 2048);
        m.faults.failReadsAt = {64 + c.failAt};
        const PartitionWalkResult walk = WalkPartitions(m.io);
        ASSERT_EQ(walk.records.size(), 1u);
        EXPECT_EQ(walk.records[0].kind, c.kind);
        EXPECT_EQ(walk.end, WalkEnd::Done);
        EXPECT_EQ(m.reporter.errors,
                  (std::vector<std::string>{"Error read sector " + std::to_string(64 + c.failAt) + ":Input/output error"}));
    }
}

// tolvin partitions says on stderr why the walk ended early, and when the
// table holds nothing to list; the lines stay as they are.
TEST(PartitionsCommand, SaysWhyTheWalkEndedEarly) {
    struct Case {
        const char* what;
        void (*build)(MemoryDisk& m);
        const char* output;
    };
    const Case cases[] = {
        {"a whole table", [](MemoryDisk& m) { SetEntry(m.memory.Sector(0), 0, 0x07, 10, 2048); },
         " 0:( NTFS,   1.0 MB)\n"},
        {"an empty table", [](MemoryDisk&) {}, "tolvin: the partition table holds no partition to list\n"},
        {"a loop",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             SetEbr(m, 100, 0x07, 1, 2048, 200);
             SetEbr(m, 300, 0x0B, 1, 2048, 200);
         },
         " 4:( NTFS,   1.0 MB)\n 5:(FAT32,   1.0 MB)\ntolvin: the extended partition chain loops at LBA 300\n"},
        {"a chain too long",
         [](MemoryDisk& m) {
             SetEntry(m.memory.Sector(0), 0, 0x05, 100, 3000);
             for (std::uint32_t i = 0; i < 200; ++i) SetEbr(m, 100 + i, 0x05, 1, 0, 0);
         },
         "tolvin: the extended partition chain is longer than 128 records\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(4096);
        c.build(m);
        test::TempFile image;
        image.Write(m.memory.bytes);
        const auto result = test::RunCli({"partitions", image.path()});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, c.output);
    }

    // An EBR past the end of the image: the reader's error, then why the list is short.
    MemoryDisk m(4096);
    SetEntry(m.memory.Sector(0), 0, 0x05, 100, 9000);
    SetEbr(m, 100, 0x07, 1, 2048, 5000);
    test::TempFile image;
    image.Write(m.memory.bytes);
    const auto result = test::RunCli({"partitions", image.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("tolvin: Error read sector 5100:"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(" 4:( NTFS,   1.0 MB)\ntolvin: the extended partition chain could not be read at LBA 5100\n"),
              std::string::npos)
        << result.output;
}

}  // namespace
}  // namespace tolvin
