// GPT disks made by sgdisk: the walk against sgdisk's own listing, damaged
// copies of the table, hybrid MBRs, and installs and restores that leave the
// GPT as sgdisk -v wants it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/crc32.h"
#include "common/le_bytes.h"
#include "config/loader_image.h"
#include "partitions/partition_walk.h"
#include "tests/support/command_output.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

constexpr std::size_t kSector = 512;

std::vector<std::uint8_t> Fixture(const std::string& name) {
    test::TempFile copy;
    std::filesystem::copy_file(test::FixturePath(name), copy.path(), std::filesystem::copy_options::overwrite_existing);
    return copy.Read();
}

bool Says(const test::CliResult& result, const std::string& text) {
    return result.output.find(text) != std::string::npos;
}

// The walk of a disk image of these bytes, written to file.
PartitionWalkResult WalkOf(test::TempFile& file, const std::vector<std::uint8_t>& bytes) {
    file.Write(bytes);
    test::ImageDisk image(file.path());
    EXPECT_TRUE(image.selected);
    return WalkPartitions(image.io);
}

std::vector<std::int32_t> NumbersOf(const std::vector<PartitionRecord>& records) {
    std::vector<std::int32_t> numbers;
    for (const auto& record : records) numbers.push_back(record.number);
    return numbers;
}

#ifndef _WIN32
// Runs a tool and gives what it printed, its errors included.
std::string Output(const std::string& command) { return test::CommandOutput(command + " 2>&1"); }

bool SgdiskFindsNoProblem(const std::string& path) {
    return Output("sgdisk -v " + test::Quote(path)).find("No problems found") != std::string::npos;
}

// Numbers (from 0), starts and sizes as the walk gives them, and as sgdisk -p lists them.
TEST(GptWalk, AgreesWithSgdisk) {
    for (const char* name : {"gpt-parts.img", "gpt-hybrid.img"}) {
        SCOPED_TRACE(name);
        const std::string path = test::FixturePath(name);
        std::vector<std::array<std::uint64_t, 3>> listed;
        const std::string listing = Output("sgdisk -p " + test::Quote(path));
        std::istringstream lines(listing);
        for (std::string line; std::getline(lines, line);) {
            unsigned long long number, start, end;
            if (std::sscanf(line.c_str(), " %llu %llu %llu", &number, &start, &end) == 3)
                listed.push_back({number - 1, start, end - start + 1});
        }
        ASSERT_EQ(listed.size(), 5u) << listing;

        test::ImageDisk image(path);
        ASSERT_TRUE(image.selected);
        const PartitionWalkResult walk = WalkPartitions(image.io);
        std::vector<std::array<std::uint64_t, 3>> walked;
        for (const auto& record : walk.records)
            walked.push_back({static_cast<std::uint64_t>(record.number), record.firstLba, record.sectors});
        EXPECT_EQ(walked, listed);
        EXPECT_EQ(walk.gpt.copy, GptCopy::Primary);
        EXPECT_TRUE(image.reporter.errors.empty());
    }
}
#endif

// A hybrid MBR: the menu's records are the GPT's, the MBR's own view is kept.
TEST(GptWalk, HybridMbrKeepsBothViews) {
    test::ImageDisk image(test::FixturePath("gpt-hybrid.img"));
    ASSERT_TRUE(image.selected);
    const PartitionWalkResult walk = WalkPartitions(image.io);
    EXPECT_EQ(walk.scheme, PartitionScheme::Hybrid);
    EXPECT_EQ(NumbersOf(walk.records), (std::vector<std::int32_t>{0, 1, 3, 4, 5}));
    EXPECT_EQ(NumbersOf(walk.mbrView), (std::vector<std::int32_t>{1, 2}));
    ASSERT_EQ(walk.mbrView.size(), 2u);
    EXPECT_EQ(walk.mbrView[1].firstLba, 20480u);
    EXPECT_EQ(walk.mbrView[1].label, "DATA");

    const auto listed = test::RunCli({"partitions", image.disk.devicePath});
    EXPECT_TRUE(Says(listed, "hybrid MBR: the menu uses the GPT partitions above")) << listed.output;
    EXPECT_TRUE(Says(listed, "  MBR  2:( NTFS,  16.0 MB, DATA)")) << listed.output;
}

// A damaged copy of the table: the other one is read, and the walk says which.
TEST(GptWalk, DamagedCopies) {
    const std::vector<std::uint8_t> original = Fixture("gpt-parts.img");
    const std::size_t last = original.size() - kSector;   // the backup header
    struct Case {
        const char* what;
        std::vector<std::size_t> flipped;   // bytes changed
        GptCopy copy;
        GptFault primaryFault;
        GptFault backupFault;
    };
    const Case cases[] = {
        {"a header field under the CRC", {kSector + 0x28}, GptCopy::Backup, GptFault::HeaderCrc, GptFault::None},
        {"the signature", {kSector}, GptCopy::Backup, GptFault::NoSignature, GptFault::None},
        {"a partition's name in the array", {2 * kSector + 128 + 0x38}, GptCopy::Backup, GptFault::EntriesCrc,
         GptFault::None},
        {"only the backup header", {last + 0x28}, GptCopy::Primary, GptFault::None, GptFault::None},
        {"both headers", {kSector + 0x28, last + 0x28}, GptCopy::None, GptFault::HeaderCrc, GptFault::HeaderCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = original;
        for (std::size_t at : c.flipped) bytes[at] ^= 0x5A;
        test::TempFile file;
        const PartitionWalkResult walk = WalkOf(file, bytes);
        EXPECT_EQ(walk.gpt.copy, c.copy);
        EXPECT_EQ(walk.gpt.primaryFault, c.primaryFault);
        EXPECT_EQ(walk.gpt.backupFault, c.backupFault);
        if (c.copy == GptCopy::None) {
            EXPECT_EQ(walk.scheme, PartitionScheme::BrokenGpt);
            EXPECT_TRUE(walk.records.empty());
        } else {
            EXPECT_EQ(NumbersOf(walk.records), (std::vector<std::int32_t>{0, 1, 3, 4, 5}));
            EXPECT_EQ(walk.records[2].label, "DATA");
        }
        const auto listed = test::RunCli({"partitions", file.path()});
        EXPECT_EQ(Says(listed, "the primary GPT is damaged"), c.copy == GptCopy::Backup) << listed.output;
        const auto checked = test::RunCli({"check", file.path()});
        EXPECT_EQ(checked.exitCode, c.copy == GptCopy::Primary ? 0 : 1) << checked.output;
        EXPECT_TRUE(Says(checked, "GPT disk")) << checked.output;
    }
}

// Header fields that a sound CRC does not make sane: the copy is refused
// before its array is read, and the backup copy is taken.
TEST(GptWalk, HeaderFieldsOutOfRange) {
    const std::vector<std::uint8_t> original = Fixture("gpt-parts.img");
    const std::uint64_t lastLba = original.size() / kSector - 1;
    struct Case {
        const char* what;
        std::size_t offset;   // in the primary header
        std::uint64_t value;
        unsigned bytes;
        GptFault fault;
    };
    const Case cases[] = {
        {"an entry size of 100", 84, 100, 4, GptFault::BadEntryArray},
        {"65536 entries (8 MiB)", 80, 0x10000, 4, GptFault::BadEntryArray},
        {"an array at the disk's last sector", 72, lastLba, 8, GptFault::BadEntryArray},
        {"another header's LBA", 24, 2, 8, GptFault::WrongLba},
        {"a header larger than its sector", 12, 600, 4, GptFault::BadHeaderSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = original;
        std::uint8_t* header = bytes.data() + kSector;
        if (c.bytes == 4) PutLe32(header + c.offset, static_cast<std::uint32_t>(c.value));
        else PutLe64(header + c.offset, c.value);
        PutLe32(header + 16, 0);   // sealed again, so that only the field is wrong
        PutLe32(header + 16, Crc32(header, GetLe32(header + 12) <= kSector ? GetLe32(header + 12) : 92));
        test::TempFile file;
        const PartitionWalkResult walk = WalkOf(file, bytes);
        EXPECT_EQ(walk.gpt.primaryFault, c.fault);
        EXPECT_EQ(walk.gpt.copy, GptCopy::Backup);
        EXPECT_EQ(NumbersOf(walk.records), (std::vector<std::int32_t>{0, 1, 3, 4, 5}));
    }
}

#ifndef _WIN32
// An install puts sector 0 and the auxiliary run in a free place and changes
// nothing else; the GPT stays sound, and a restore gives the disk back.
TEST(GptInstall, LeavesEverythingElseAsItWas) {
    const std::vector<std::uint8_t> original = Fixture("gpt-parts.img");
    test::TempFile disk, backup{"tolvin-backup"};
    disk.Write(original);
    const auto checked = test::RunCli({"check", disk.path()});
    EXPECT_TRUE(Says(checked, "usable: the auxiliary sectors can start at LBA 34..2047 (the space between the GPT "
                              "entry array and the first partition), 2048..4069 (the empty BIOS boot partition 0)"))
        << checked.output;

    const auto installed = test::RunCli({"install", disk.path(), "--yes", "--backup", backup.path()});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    EXPECT_TRUE(SgdiskFindsNoProblem(disk.path()));
    const auto bytes = disk.Read();
    ASSERT_EQ(bytes.size(), original.size());
    const auto sector0 = LoadLayout<LoaderBootSector>(bytes.data());
    const std::uint64_t aux = sector0.header.auxLba.get();
    EXPECT_EQ(aux, 2048u);   // the empty BIOS boot partition comes first
    const std::uint64_t written = ImageSectorCount(sector0.header.itemCount, kSector) - 1;
    EXPECT_TRUE(std::equal(bytes.begin() + 0x1B8, bytes.begin() + kSector, original.begin() + 0x1B8));
    for (std::size_t at = kSector; at < bytes.size(); at += kSector) {
        if (at / kSector >= aux && at / kSector < aux + written) continue;
        ASSERT_TRUE(std::equal(bytes.begin() + at, bytes.begin() + at + kSector, original.begin() + at)) << "LBA " << at / kSector;
    }
    // The entries boot GPT partitions (none the BIOS boot partition): the start in lba, no activating.
    const std::vector<std::pair<std::uint8_t, std::uint64_t>> expected = {{1, 4096}, {3, 20480}, {4, 53248}, {5, 61440}};
    ASSERT_EQ(sector0.header.itemCount, expected.size() + 1);
    for (unsigned i = 1; i < sector0.header.itemCount; ++i) {
        const auto entry = LoadLayout<BootEntry>(bytes.data() + aux * kSector + (0x1E00 - kSector) + (i - 1) * sizeof(BootEntry));
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.flags, 0);
        EXPECT_EQ(std::make_pair(entry.partitionNumber, entry.lba.get()), expected[i - 1]);
    }

    const auto shown = test::RunCli({"show", disk.path()});
    EXPECT_TRUE(Says(shown, "boots the boot sector of GPT partition 3 (which must start at LBA 20480)")) << shown.output;

    // Installed again: the BIOS boot partition now holds this loader's sectors and still takes them.
    const auto again = test::RunCli({"install", disk.path(), "--yes", "--no-backup", "--dry-run"});
    EXPECT_TRUE(Says(again, "the auxiliary sectors lie in the empty BIOS boot partition 0 (LBA 2048..4095)")) << again.output;

    const auto restored = test::RunCli({"restore", backup.path(), disk.path(), "--yes"});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_TRUE(disk.Read() == original);
    EXPECT_TRUE(SgdiskFindsNoProblem(disk.path()));
}

// An entry of another disk is not looked up in the boot disk's GPT: it
// keeps lba 0, and its flags act on its own disk's table.
TEST(GptInstall, AnotherDisksEntryIsNotBoundToThisGpt) {
    test::TempFile disk, config{"menu.json"};
    disk.Write(Fixture("gpt-parts.img"));
    std::ofstream(config.path()) << R"({"settings": {"auxLba": 2048}, "entries": [{"partitionNumber": 1, "activate": false},
                                     {"disk": "hd1", "partitionNumber": 0, "hide": true, "hiddenPartitions": [0]}]})";
    const auto installed = test::RunCli({"install", disk.path(), "--yes", "--no-backup", "--config", config.path()});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const auto bytes = disk.Read();
    const std::uint64_t aux = LoadLayout<LoaderBootSector>(bytes.data()).header.auxLba.get();
    const auto entry = [&](unsigned i) {
        return LoadLayout<BootEntry>(bytes.data() + aux * kSector + (0x1E00 - kSector) + (i - 1) * sizeof(BootEntry));
    };
    EXPECT_EQ(entry(1).lba.get(), 4096u);   // this disk's GPT partition 1
    EXPECT_EQ(entry(2).lba.get(), 0u);      // not this disk's partition 0 (at 2048)
    EXPECT_EQ(entry(2).flags & kFlagHide, kFlagHide);
}

// The protective table does not change when the GPT does: a restore is
// refused when a partition now lies where the loader's sectors went.
TEST(GptInstall, RestoreRefusedOverAPartitionMadeSince) {
    test::TempFile disk, backup{"tolvin-backup"};
    disk.Write(Fixture("gpt-parts.img"));
    ASSERT_EQ(test::RunCli({"install", disk.path(), "--yes", "--backup", backup.path()}).exitCode, 0);
    const auto installed = disk.Read();
    // The BIOS boot partition, which holds the auxiliary sectors, becomes a Linux partition.
    Output("sgdisk -t 1:8300 " + test::Quote(disk.path()));
    const auto retyped = disk.Read();
    ASSERT_TRUE(std::equal(retyped.begin() + 0x1B8, retyped.begin() + kSector, installed.begin() + 0x1B8));
    ASSERT_NE(retyped, installed);

    const auto restored = test::RunCli({"restore", backup.path(), disk.path(), "--yes"});
    EXPECT_NE(restored.exitCode, 0);
    EXPECT_TRUE(Says(restored, "has changed since the backup")) << restored.output;
    EXPECT_TRUE(disk.Read() == retyped);
}

// A BIOS boot partition that holds another loader's code is no free area:
// the run goes to the gap after the entry array, and the code stays.
TEST(GptInstall, BiosBootPartitionInUseIsLeftAlone) {
    std::vector<std::uint8_t> original = Fixture("gpt-parts.img");
    original[2048 * kSector + 1000] = 0x90;   // a byte of someone's core image, well inside the partition
    test::TempFile disk;
    disk.Write(original);
    const auto checked = test::RunCli({"check", disk.path()});
    EXPECT_TRUE(Says(checked, "usable: the auxiliary sectors can start at LBA 34..2021 (the space between the GPT "
                              "entry array and the first partition)\n"))
        << checked.output;
    const auto installed = test::RunCli({"install", disk.path(), "--yes", "--no-backup"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const auto bytes = disk.Read();
    EXPECT_EQ(LoadLayout<LoaderBootSector>(bytes.data()).header.auxLba.get(), 34u);
    EXPECT_TRUE(std::equal(bytes.begin() + 2048 * kSector, bytes.end(), original.begin() + 2048 * kSector));
    EXPECT_TRUE(SgdiskFindsNoProblem(disk.path()));
}

// With 4096-byte sectors the entry array takes LBA 2..5, and the gap after it takes the run.
TEST(GptInstall, FourKibibyteSectors) {
    constexpr std::size_t kBig = 4096;
    const std::vector<std::uint8_t> original = Fixture("gpt-4k.img");
    test::TempFile disk;
    disk.Write(original);
    const auto checked = test::RunCli({"check", "--sector-size", "4096", disk.path()});
    EXPECT_TRUE(Says(checked, "usable: the auxiliary sectors can start at LBA 6..")) << checked.output;
    const auto installed = test::RunCli({"install", "--sector-size", "4096", disk.path(), "--yes", "--no-backup"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const auto bytes = disk.Read();
    const auto sector0 = LoadLayout<LoaderBootSector>(bytes.data());
    const std::uint64_t aux = sector0.header.auxLba.get();
    EXPECT_EQ(aux, 6u);
    const std::uint64_t written = ImageSectorCount(sector0.header.itemCount, kBig) - 1;
    EXPECT_TRUE(std::equal(bytes.begin() + 0x1B8, bytes.begin() + kSector, original.begin() + 0x1B8));
    for (std::size_t at = kBig; at < bytes.size(); at += kBig) {
        if (at / kBig >= aux && at / kBig < aux + written) continue;
        ASSERT_TRUE(std::equal(bytes.begin() + at, bytes.begin() + at + kBig, original.begin() + at)) << "LBA " << at / kBig;
    }
    const auto listed = test::RunCli({"partitions", "--sector-size", "4096", disk.path()});
    EXPECT_TRUE(Says(listed, " 1:( NTFS,  16.0 MB, NTFS4K) Linux file system")) << listed.output;
}

// What an install on a GPT disk refuses names GPT and writes nothing.
TEST(GptInstall, Refusals) {
    const std::vector<std::uint8_t> original = Fixture("gpt-parts.img");
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"auxLba on the GPT header", R"({"settings": {"auxLba": 1}, "entries": [{"partitionNumber": 1, "activate": false}]})",
         {"LBA 1..20 (the primary GPT header and entry array) would overwrite a part of this GPT disk that is not free",
          "allowed on this GPT disk: 34.."}},
        {"auxLba in a partition", R"({"settings": {"auxLba": 20480}, "entries": [{"partitionNumber": 1, "activate": false}]})",
         {"(GPT partition 3)"}},
        {"auxLba in space the GPT may still allocate",
         R"({"settings": {"auxLba": 70000}, "entries": [{"partitionNumber": 1, "activate": false}]})",
         {"(space the GPT may give to a partition)"}},
        {"an entry that activates", R"({"settings": {"auxLba": 34}, "entries": [{"partitionNumber": 1}]})",
         {"Menu entry 1 asks to activate or hide partitions; that does not apply to the partitions of a GPT disk"}},
        {"an entry that hides",
         R"({"settings": {"auxLba": 34}, "entries": [{"partitionNumber": 4, "activate": false, "hide": true}]})",
         {"does not apply to the partitions of a GPT disk"}},
        {"an entry on an unused GPT entry",
         R"({"settings": {"auxLba": 34}, "entries": [{"partitionNumber": 2, "activate": false}]})",
         {"Menu entry 1 (2) names a partition that this GPT disk does not have"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFile disk, config{"tolvin-menu"};
        disk.Write(original);
        config.Write(std::vector<std::uint8_t>(c.json.begin(), c.json.end()));
        const auto result = test::RunCli({"install", disk.path(), "--config", config.path(), "--yes", "--no-backup"});
        EXPECT_EQ(result.exitCode, 1);
        for (const std::string& text : c.said) EXPECT_TRUE(Says(result, text)) << result.output;
        EXPECT_TRUE(disk.Read() == original);
    }

    // A disk whose first partition starts right after the entry array has no place at all.
    test::TempFile full;
    full.Write(std::vector<std::uint8_t>(4 << 20, 0));
    Output("sgdisk -a 1 -n 1:34:0 -t 1:0700 " + test::Quote(full.path()));
    const auto fullBefore = full.Read();
    const auto checked = test::RunCli({"check", full.path()});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_TRUE(Says(checked, "not usable: this GPT disk has no free place for the auxiliary sectors")) << checked.output;
    const auto refused = test::RunCli({"install", full.path(), "--yes", "--no-backup"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Says(refused, "allowed on this GPT disk: none (no empty BIOS boot partition")) << refused.output;
    EXPECT_TRUE(full.Read() == fullBefore);
}
#endif

}  // namespace
}  // namespace tolvin
