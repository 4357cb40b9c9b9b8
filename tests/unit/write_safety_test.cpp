// The commands never write over their own disk or over a backup, keep a
// second writer out, and say how to get the old sectors back when a write
// fails part-way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/image_install.h"
#include "disk/file_identity.h"
#include "tests/support/partitioned_disk.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

namespace fs = std::filesystem;

bool Says(const test::CliResult& result, const std::string& text) {
    return result.output.find(text) != std::string::npos;
}

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// The folder that install puts its backups in without --backup.
void SetStateFolder(const fs::path& folder) {
#ifdef _WIN32
    SetEnvironment("LOCALAPPDATA", folder.string());
#else
    SetEnvironment("XDG_STATE_HOME", folder.string());
#endif
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) files.push_back(entry.path());
    return files;
}

// A scratch folder with a partitioned disk image in it, removed at the end.
class WriteSafety : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(test::CliPath(), nullptr) << "TOLVIN_CLI is not set";
        const std::string unique = fs::path(scratch.path()).filename().string();
        folder = fs::temp_directory_path() / (unique + ".d");
        fs::create_directories(folder);
        disk = (folder / "d.img").string();
        original = test::PartitionedDisk();
        Write(disk, original);
        SetStateFolder(folder / "state");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::TempFile scratch;
    fs::path folder;
    std::string disk;
    std::vector<std::uint8_t> original;
};

// Every command that writes a file refuses a file that is the disk, however
// it is spelled, and writes nothing.
TEST_F(WriteSafety, NoOutputCanBeTheDisk) {
    std::vector<std::string> spellings = {disk, (folder / "hard-link.img").string()};
    fs::create_hard_link(disk, spellings[1]);
#ifndef _WIN32
    fs::create_symlink(disk, folder / "link.img");
    spellings.push_back((folder / "link.img").string());
#endif
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    spellings.push_back(std::string(".") + static_cast<char>(fs::path::preferred_separator) + "d.img");
    for (const std::string& output : spellings) {
        const std::vector<std::vector<std::string>> commands = {
            {"install", disk, "--backup", output}, {"save", disk, output}, {"export", disk, "-o", output},
            {"preview", disk, output}, {"install", output, "--backup", disk}};
        for (const auto& command : commands) {
            SCOPED_TRACE(command[0] + " " + output);
            const auto result = test::RunCli(command);
            EXPECT_EQ(result.exitCode, 1) << result.output;
            EXPECT_TRUE(Says(result, "is the disk itself")) << result.output;
            EXPECT_EQ(Read(disk), original);
        }
    }
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(folder / "state"));   // no backup was made either
}

TEST_F(WriteSafety, ABackupIsNeverOverwritten) {
    const auto empty = test::RunCli({"install", disk, "--backup", ""});
    EXPECT_EQ(empty.exitCode, 2) << empty.output;

    const fs::path taken = folder / "taken.bin";
    Write(taken, {1, 2, 3});
    const auto refused = test::RunCli({"install", disk, "--backup", taken.string()});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(Says(refused, "exists already and is kept: name a new file with --backup FILE")) << refused.output;
    EXPECT_EQ(Read(taken), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Read(disk), original);

    // Installs in quick succession each keep their own backup; the first holds the disk as it was.
    for (int i = 0; i < 3; ++i) {
        const auto installed = test::RunCli({"install", disk});
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }
    std::vector<fs::path> backups;
    for (const fs::path& file : FilesIn(folder / "state" / "tolvin"))
        if (file.extension() == ".bin") backups.push_back(file);
    ASSERT_EQ(backups.size(), 3u);
    std::sort(backups.begin(), backups.end());   // the names sort by time
    const auto restored = test::RunCli({"restore", backups[0].string(), disk});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_EQ(Read(disk), original);

    // What a killed run may leave beside a file is in nobody's way.
    const fs::path saved = folder / "menu.bin";
    fs::create_directories(folder / "menu.bin.tolvin-new");
    const auto save = test::RunCli({"save", disk, saved.string()});
    EXPECT_EQ(save.exitCode, 0) << save.output;
    EXPECT_TRUE(fs::is_regular_file(saved));
    for (const fs::path& file : FilesIn(folder))
        EXPECT_TRUE(file.extension() != ".tolvin-new" || fs::is_directory(file)) << file;   // no temporary file stays
}

// Disks of one name in two folders installed at the same moment get a
// backup each under the same default folder.
TEST_F(WriteSafety, ConcurrentInstallsKeepEveryBackup) {
    std::vector<std::string> disks;
    for (const char* sub : {"a", "b", "c"}) {
        fs::create_directories(folder / sub);
        disks.push_back((folder / sub / "d.img").string());
        Write(disks.back(), original);
    }
    std::vector<test::RunningCli> running;
    for (const std::string& path : disks) running.push_back(test::StartCli({"install", path}));
    for (auto& run : running) {
        const auto result = test::FinishCli(run);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
    const auto backups = FilesIn(folder / "state" / "tolvin");
    ASSERT_EQ(backups.size(), disks.size());
    for (const fs::path& backup : backups)
        EXPECT_EQ(fs::file_size(backup), fs::file_size(backups[0])) << backup;

    // Writers of one disk at the same moment: each one either installs whole
    // or is turned away at once, so the disk ends as one install leaves it.
    const auto single = Read(disks[0]);
    Write(disk, original);
    running.clear();
    for (int i = 0; i < 4; ++i) running.push_back(test::StartCli({"install", disk, "--no-backup"}));
    for (auto& run : running) {
        const auto result = test::FinishCli(run);
        EXPECT_TRUE(result.exitCode == 0 || Says(result, "in use by another tolvin")) << result.output;
    }
    EXPECT_EQ(Read(disk), single);
}

// This test process holds the disk's lock as another tolvin would: every
// command that writes to the disk is turned away at once and writes nothing.
TEST_F(WriteSafety, ASecondWriterIsTurnedAway) {
    const auto first = test::RunCli({"install", disk, "--backup", (folder / "b.bin").string()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto installed = Read(disk);
    {
        LockOutcome outcome;
        std::string systemText;
        const auto lock = LockDisk(disk, outcome, systemText);
        ASSERT_EQ(outcome, LockOutcome::Held) << systemText;
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"install", disk, "--backup", (folder / "c.bin").string()},
              {"restore", (folder / "b.bin").string(), disk}, {"rebuild-mbr", disk}}) {
            SCOPED_TRACE(command[0]);
            const auto result = test::RunCli(command);
            EXPECT_EQ(result.exitCode, 1) << result.output;
            EXPECT_TRUE(Says(result, "in use by another tolvin")) << result.output;
            EXPECT_EQ(Read(disk), installed);
        }
        EXPECT_FALSE(fs::exists(folder / "c.bin"));
        // A second lock in this process is refused the same way.
        LockOutcome second;
        EXPECT_EQ(LockDisk(disk, second, systemText), nullptr);
        EXPECT_EQ(second, LockOutcome::InUse);
    }
    const auto restored = test::RunCli({"restore", (folder / "b.bin").string(), disk});
    EXPECT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_EQ(Read(disk), original);
}

TEST_F(WriteSafety, InputsThatWouldHarmAreRefusedBeforeAnyWrite) {
    const auto config = [&](const std::string& text) {
        std::ofstream(folder / "menu.json", std::ios::binary) << text;
        return (folder / "menu.json").string();
    };
    std::string deep = "{\"entries\": [{}], \"settings\": ";
    for (int i = 0; i < 100000; ++i) deep += "{\"a\": ";
    deep += "1" + std::string(100000, '}') + "}";
    struct Case {
        std::string json;
        const char* says;
    } cases[] = {
        {deep, "nests too deeply at settings.a.a.a"},
        {R"({"entries": [{}, {"text": "A", "text": "B"}]})", "gives the key entries[1].text twice"},
        {std::string("{\"entries\": [{}]}\0garbage", 25), "a NUL byte at line 1, column 18"},
        {"{\"entries\": [{}]}\n{}", "line 2, column 1"},
        {R"({"entries": [{"partitionNumber": 3}]})",
         "entries[0].partitionNumber names a partition this disk does not have; the disk has: 0, 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const auto result = test::RunCli({"install", disk, "--config", config(c.json)});
        EXPECT_EQ(result.exitCode, 1) << result.output.substr(0, 2000);
        EXPECT_TRUE(Says(result, c.says)) << result.output.substr(0, 2000);
    }
    // An entry that boots a run of sectors names no partition.
    const auto sectors = test::RunCli(
        {"install", disk, "--dry-run", "--config", config(R"({"entries": [{"source": "lba", "lba": 64}]})")});
    EXPECT_EQ(sectors.exitCode, 0) << sectors.output;

    // A disk that check calls not usable gets the same reason from install.
    std::vector<std::uint8_t> blank(original.size(), 0);
    Write(disk, blank);
    const auto check = test::RunCli({"check", disk});
    const auto install = test::RunCli({"install", disk, "--no-backup"});
    EXPECT_EQ(install.exitCode, 1) << install.output;
    EXPECT_TRUE(Says(check, "no partition table entry has a start LBA")) << check.output;
    EXPECT_TRUE(Says(install, "no partition table entry has a start LBA")) << install.output;
    EXPECT_EQ(Read(disk), blank);
    EXPECT_FALSE(fs::exists(folder / "state"));
}

// A 4Kn image read as 512-byte sectors: its file systems tell. (The shared
// fixture is only planned for, never written.)
TEST_F(WriteSafety, FileSystemsOfAnotherSectorSizeAreNamed) {
    const std::string image = test::FixturePath("parts-4k.img");
    const auto refused = test::RunCli({"install", image, "--dry-run"});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_TRUE(Says(refused, "say their sectors are 4096 bytes long, but it is read with 512-byte sectors"))
        << refused.output;
    const auto given = test::RunCli({"install", image, "--sector-size", "4096", "--dry-run"});
    EXPECT_EQ(given.exitCode, 0) << given.output;
    const auto primary = test::RunCli({"install", test::FixturePath("parts-primary.img"), "--dry-run"});
    EXPECT_EQ(primary.exitCode, 0) << primary.output;
}

// Where the writes of an install stopped, which is what the disk holds now:
// the auxiliary sectors written in part with the old sector 0, the new
// auxiliary sectors with a failed sector 0, or all written with a read-back
// that failed.
TEST(InstallProgress, SaysWhereTheWritesStopped) {
    struct Case {
        const char* name;
        std::function<void(test::FaultySectorDevice&)> fault;
        bool installed;
        std::size_t runsWritten;
        bool writeFailed, checkFailed;
        std::uint64_t failedLba;
    } cases[] = {
        {"no fault", [](test::FaultySectorDevice&) {}, true, 2, false, false, 0},
        {"an auxiliary sector", [](test::FaultySectorDevice& f) { f.failWritesAt = {7}; }, false, 0, true, false, 1},
        {"sector 0", [](test::FaultySectorDevice& f) { f.failWritesAt = {0}; }, false, 1, true, false, 0},
        {"the read-back", [](test::FaultySectorDevice& f) { f.failReadsAt = {7}; }, false, 2, false, true, 1},
    };
    const auto disk = test::PartitionedDisk();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryDisk m(test::kPartitionedDiskSectors);
        std::copy(disk.begin(), disk.begin() + 512, m.memory.Sector(0));
        m.faults.shortTransfers = true;
        c.fault(m.faults);
        LoaderImage image;
        LayOutShippedImage(image);
        image.sector0.header.auxLba = 1;
        image.sector0.header.itemCount = 3;
        WriteProgress progress;
        EXPECT_EQ(InstallImage(m.io, image, &progress), c.installed);
        EXPECT_EQ(progress.runsWritten, c.runsWritten);
        EXPECT_EQ(progress.writeFailed, c.writeFailed);
        EXPECT_EQ(progress.checkFailed, c.checkFailed);
        EXPECT_EQ(progress.failedLba, c.failedLba);
        // The partition table survives every state.
        EXPECT_TRUE(std::equal(disk.begin() + 440, disk.begin() + 512, m.memory.Sector(0) + 440));
    }
}

#ifndef _WIN32
// A disk write that fails part-way (the tolvin command's n-th pwrite writes
// half its bytes, then fails): the disk holds its old sector 0 or a torn one
// with the table intact, and the command names the restore that brings the
// old sectors back, which works as printed.
TEST_F(WriteSafety, AFailedWriteNamesTheWayBack) {
    const auto plan = test::RunCli({"install", disk, "--dry-run"});
    ASSERT_EQ(plan.exitCode, 0) << plan.output;
    std::size_t writes = 0;
    for (std::size_t at = plan.output.find("write LBA"); at != std::string::npos; at = plan.output.find("write LBA", at + 1))
        ++writes;
    ASSERT_EQ(writes, 2u) << plan.output;   // the auxiliary sectors, then sector 0

    for (std::size_t failing = 1; failing <= writes; ++failing) {
        SCOPED_TRACE("write " + std::to_string(failing));
        Write(disk, original);
        const std::string backup = (folder / ("backup " + std::to_string(failing) + ".bin")).string();
        SetEnvironment("LD_PRELOAD", TOLVIN_FAILING_PWRITE);
        SetEnvironment("ASAN_OPTIONS", "verify_asan_link_order=0");
        SetEnvironment("TOLVIN_FAIL_PWRITE", std::to_string(failing));
        const auto failed = test::RunCli({"install", disk, "--backup", backup});
        unsetenv("LD_PRELOAD");
        unsetenv("TOLVIN_FAIL_PWRITE");
        EXPECT_EQ(failed.exitCode, 1) << failed.output;
        const auto now = Read(disk);
        EXPECT_TRUE(std::equal(original.begin() + 440, original.begin() + 512, now.begin() + 440));   // the table
        EXPECT_TRUE(std::equal(original.begin() + 512 * 22, original.end(), now.begin() + 512 * 22));
        if (failing < writes) {
            EXPECT_TRUE(std::equal(original.begin(), original.begin() + 512, now.begin()));
            EXPECT_TRUE(Says(failed, "the disk holds its old sector 0 and partition table")) << failed.output;
            EXPECT_TRUE(Says(failed, "The disk starts as it did before.")) << failed.output;
        } else {
            EXPECT_TRUE(Says(failed, "writing sector 0 failed")) << failed.output;
        }
        const std::string restore = "tolvin restore '" + backup + "' " + disk;
        const std::size_t at = failed.output.find(restore);
        ASSERT_NE(at, std::string::npos) << failed.output;

        // The command as printed, with this build's tolvin.
        const std::string command = test::Quote(test::CliPath()) + failed.output.substr(at + 6, restore.size() - 6);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(Read(disk), original);
    }
}
#endif

}  // namespace
}  // namespace tolvin
