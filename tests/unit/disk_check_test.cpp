#include "disk/disk_check.h"

#include <gtest/gtest.h>

#include "boot/blobs.h"
#include "tests/support/paths.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

using test::MemoryDisk;
using test::SetEntry;

TEST(CheckDiskState, SmallestStartOrWhyNot) {
    struct Case {
        const char* what;
        void (*build)(std::uint8_t* sector0);
        std::uint32_t state;
    };
    const Case cases[] = {
        {"smallest of 2048 and 63",
         [](auto* s) {
             SetEntry(s, 0, 0x07, 2048, 100, 0x80);
             SetEntry(s, 2, 0x0C, 63, 100);
         },
         63},
        {"a boot indicator of 0x01 in entry 4 spoils the table",
         [](auto* s) {
             SetEntry(s, 0, 0x07, 2048, 100, 0x80);
             SetEntry(s, 3, 0x07, 4096, 100, 0x01);
         },
         kDiskStateInvalidTable},
        {"an all-zero sector", [](auto*) {}, kDiskStateNoTable},
        {"type 0 with a start of 63 counts", [](auto* s) { SetEntry(s, 1, 0x00, 63, 0); }, 63},
        {"a boot sector without a table: all starts 0",
         [](auto* s) {
             s[0] = 0xEB;
             s[510] = 0x55;
             s[511] = 0xAA;
         },
         kDiskStateNoTable},
        {"the only start is 0xFFFFFFFF", [](auto* s) { SetEntry(s, 0, 0x07, 0xFFFFFFFF, 1); }, kDiskStateNoTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(8);
        c.build(m.memory.Sector(0));
        EXPECT_EQ(CheckDiskState(m.io), c.state);
        EXPECT_TRUE(m.reporter.errors.empty());
    }
}

TEST(CheckDiskState, UnreadableOrOversizedSectors) {
    MemoryDisk unreadable(8);
    SetEntry(unreadable.memory.Sector(0), 0, 0x07, 2048, 100);
    unreadable.faults.failReadsAt = {0};
    EXPECT_EQ(CheckDiskState(unreadable.io), kDiskStateNoTable);
    EXPECT_EQ(unreadable.reporter.errors.size(), 1u);

    MemoryDisk large(8, 8192);
    SetEntry(large.memory.Sector(0), 0, 0x07, 2048, 100);
    EXPECT_EQ(CheckDiskState(large.io), kDiskStateNoTable);
    ASSERT_EQ(large.reporter.errors.size(), 1u);
    EXPECT_NE(large.reporter.errors[0].find("8192"), std::string::npos);
    EXPECT_EQ(large.memory.reads, 0u);

    // No disk selected (an empty disk list): the one message is the open failure.
    test::RecordingReporter reporter;
    TargetDisk none;
    DiskIo io{none, reporter};
    EXPECT_EQ(CheckDiskState(io), kDiskStateNoTable);
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0].rfind(MessageText(kTextCannotOpenDisk), 0), 0u);
}

// A sector 0 with its own boot code, disk signature, table and a broken boot signature.
void OldSector0(std::uint8_t* s) {
    for (std::size_t i = 0; i < 440; ++i) s[i] = static_cast<std::uint8_t>(0x90 + i);
    s[440] = 0xDE, s[441] = 0xAD, s[442] = 0xBE, s[443] = 0xEF, s[444] = 0x5A, s[445] = 0xA5;
    std::fill(s + 446, s + 510, 0);
    SetEntry(s, 0, 0x07, 2048, 204800, 0x80);
    SetEntry(s, 1, 0x83, 206848, 409600);
    SetEntry(s, 3, 0x0F, 616448, 100000);
    s[510] = 0x12;
    s[511] = 0x34;
}

TEST(RebuildMbr, KeepsSignatureAndTableAndWritesTheProgram) {
    for (std::uint32_t bytesPerSector : {512u, 4096u}) {
        SCOPED_TRACE(bytesPerSector);
        MemoryDisk m(8, bytesPerSector);
        std::fill(m.memory.bytes.begin(), m.memory.bytes.end(), 0xCC);
        OldSector0(m.memory.Sector(0));
        const std::vector<std::uint8_t> before(m.memory.Sector(0), m.memory.Sector(0) + 512);

        EXPECT_TRUE(RebuildMbr(m.io));
        const auto program = ConventionalMbrBlob();
        const std::uint8_t* s = m.memory.Sector(0);
        EXPECT_TRUE(std::equal(program.begin(), program.begin() + 440, s));
        EXPECT_TRUE(std::equal(before.begin() + 440, before.begin() + 510, s + 440));
        EXPECT_EQ(s[510], 0x55);
        EXPECT_EQ(s[511], 0xAA);
        EXPECT_TRUE(std::all_of(s + 512, s + bytesPerSector, [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(m.memory.Sector(1)[0], 0xCC);   // nothing after sector 0 is touched
        EXPECT_EQ(m.reporter.questions,
                  (std::vector<std::string>{"This will install the default MBR of Microsoft Windows. Continue?"}));
        EXPECT_EQ(m.reporter.information, (std::vector<std::string>{"MBR successfully rebuilt!"}));
        EXPECT_TRUE(m.reporter.errors.empty());
    }
}

TEST(RebuildMbr, EveryFailureLeavesTheDiskAsItWas) {
    struct Case {
        const char* what;
        void (*arrange)(MemoryDisk& m);
        std::size_t errors;
    };
    const Case cases[] = {
        {"the user does not answer yes", [](MemoryDisk&) {}, 0},
        {"sector 0 cannot be read", [](MemoryDisk& m) { m.faults.failReadsAt = {0}; }, 1},
        {"the disk cannot be opened", [](MemoryDisk& m) { m.faults.failOpen = true; }, 1},
        {"sector 0 cannot be written", [](MemoryDisk& m) { m.faults.failWritesAt = {0}; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool answer = c.errors != 0;
        MemoryDisk m(8, 512, answer);
        OldSector0(m.memory.Sector(0));
        const std::vector<std::uint8_t> before = m.memory.bytes;
        c.arrange(m);
        EXPECT_FALSE(RebuildMbr(m.io));
        EXPECT_EQ(m.memory.bytes, before);
        EXPECT_EQ(m.reporter.errors.size(), c.errors);
        EXPECT_TRUE(m.reporter.information.empty());
    }
}

TEST(RebuildMbr, RefusesAProgramOfTheWrongSizeAndOversizedSectors) {
    MemoryDisk m(8);
    OldSector0(m.memory.Sector(0));
    const std::vector<std::uint8_t> before = m.memory.bytes;
    const std::vector<std::uint8_t> truncated(300, 0x90);
    EXPECT_FALSE(RebuildMbr(m.io, truncated));
    EXPECT_EQ(m.reporter.errors, (std::vector<std::string>{"Invalid resource data!"}));
    EXPECT_EQ(m.memory.bytes, before);

    MemoryDisk large(4, 8192);
    EXPECT_FALSE(RebuildMbr(large.io));
    EXPECT_EQ(large.reporter.errors.size(), 1u);
    EXPECT_TRUE(large.reporter.questions.empty());   // refused before asking
    EXPECT_EQ(large.memory.writes, 0u);
}

// The commands over the run's fixture images (read only) and a small scratch image.
TEST(DiskCommands, CheckPartitionsAndRebuild) {
    auto list = test::RunCli({"partitions", test::FixturePath("parts-primary.img")});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_EQ(list.output.rfind(" 0:(FAT16,  16.0 MB, F16SMALL)\n 2:( NTFS,  16.0 MB, DATA)\n 3:( NTFS,", 0), 0u)
        << list.output;

    auto list4k = test::RunCli({"partitions", "--sector-size", "4096", test::FixturePath("parts-4k.img")});
    EXPECT_EQ(list4k.exitCode, 0) << list4k.output;
    EXPECT_EQ(list4k.output, " 0:(FAT32, 160.0 MB, F32BIG)\n 1:( NTFS,  16.0 MB, NTFS4K)\n 2:( Ext4,   8.0 MB)\n");

    test::TempFile image;
    std::vector<std::uint8_t> bytes(64 * 512, 0xCC);
    OldSector0(bytes.data());
    image.Write(bytes);

    auto check = test::RunCli({"check", image.path()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output, "usable: the first partition starts at LBA 2048\n");

    EXPECT_NE(test::RunCli({"info", image.path()}).output.find("boot program: another program"), std::string::npos);

    // An image file is written without a question, even with no terminal to ask on.
    auto rebuilt = test::RunCli({"rebuild-mbr", image.path()});
    EXPECT_EQ(rebuilt.exitCode, 0) << rebuilt.output;
    EXPECT_NE(rebuilt.output.find("MBR successfully rebuilt!"), std::string::npos);
    EXPECT_EQ(rebuilt.output.find("Continue"), std::string::npos) << rebuilt.output;
    EXPECT_EQ(test::RunCli({"rebuild-mbr", "--yes", image.path()}).exitCode, 0);
    const auto after = image.Read();
    ASSERT_EQ(after.size(), bytes.size());
    const auto program = ConventionalMbrBlob();
    EXPECT_TRUE(std::equal(program.begin(), program.begin() + 440, after.begin()));
    EXPECT_TRUE(std::equal(bytes.begin() + 440, bytes.begin() + 510, after.begin() + 440));
    EXPECT_EQ(after[510], 0x55);
    EXPECT_EQ(after[511], 0xAA);
    EXPECT_TRUE(std::equal(bytes.begin() + 512, bytes.end(), after.begin() + 512));
    EXPECT_NE(test::RunCli({"info", image.path()}).output.find("boot program: conventional MBR"), std::string::npos);

    auto missing = test::RunCli({"check", image.path() + ".missing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("Can not open the disk!"), std::string::npos);

    EXPECT_EQ(test::RunCli({"partitions"}).exitCode, 2);
    EXPECT_EQ(test::RunCli({"check", "--sector-size", "1000", image.path()}).exitCode, 2);
}

TEST(DiskCommands, CheckExplainsAnUnusableTable) {
    test::TempFile blank;
    blank.Write(std::vector<std::uint8_t>(64 * 512, 0));
    auto result = test::RunCli({"check", blank.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "not usable: no partition table entry has a start LBA\n");
}

}  // namespace
}  // namespace tolvin
