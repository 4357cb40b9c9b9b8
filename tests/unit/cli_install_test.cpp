// tolvin install, save and restore on image files: what they write, what
// they refuse, and that a refusal writes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "common/le_bytes.h"
#include "config/loader_image.h"
#include "graphics/default_pictures.h"
#include "tests/support/partitioned_disk.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

using test::PartitionedDisk;

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void WriteText(const test::TempFile& file, const std::string& text) {
    file.Write(std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool Says(const test::CliResult& result, const std::string& text) {
    return result.output.find(text) != std::string::npos;
}

class InstallCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(test::CliPath(), nullptr) << "TOLVIN_CLI is not set";
        original = PartitionedDisk();
        disk.Write(original);
    }

    const std::string menu = R"({
        "settings": {"auxLba": 100, "timeoutTicks": 91, "highlightMode": "background", "defaultEntry": 2},
        "entries": [
          {"partitionNumber": 0, "text": "Windows", "colour": "Cyan", "hotkey": "W"},
          {"partitionNumber": 1, "source": "file", "fileName": "boot/grldr", "bootType": "GRLDR/GRLDR.MBR",
           "text": "Linux", "hotkey": "F2", "hide": true, "hiddenPartitions": [0]}
        ],
        "nextDeviceHotkey": "Esc",
        "background": "default 2"
    })";
    std::vector<std::uint8_t> original;
    test::TempFile disk, config{"tolvin-menu"}, backup{"tolvin-backup"};
};

// A configuration installed, exported and installed on a second copy of the
// disk gives the same disk byte for byte; so do save and install --from.
TEST_F(InstallCommand, ExportThenInstallGivesTheSameDisk) {
    WriteText(config, menu);
    const auto installed = test::RunCli({"install", disk.path(), "--config", config.path(), "--no-backup"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    EXPECT_TRUE(Says(installed, "successfully installed")) << installed.output;
    const auto first = disk.Read();
    EXPECT_EQ(LoadLayout<LoaderBootSector>(first.data()).header.auxLba.get(), 100u);
    EXPECT_TRUE(std::equal(original.begin() + 0x1B8, original.begin() + 512, first.begin() + 0x1B8));   // the table kept

    test::TempFile exported("tolvin-export"), second, third, saved("tolvin-saved");
    ASSERT_EQ(test::RunCli({"export", disk.path(), "-o", exported.path()}).exitCode, 0);
    second.Write(original);
    const auto again = test::RunCli({"install", second.path(), "--config", exported.path(), "--no-backup"});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(second.Read(), first);
    EXPECT_EQ(Text(exported.Read()), test::RunCli({"export", second.path()}).output);

    const auto save = test::RunCli({"save", disk.path(), saved.path()});
    ASSERT_EQ(save.exitCode, 0) << save.output;
    EXPECT_EQ(saved.Read().size(), ImageLength(3));
    third.Write(original);
    ASSERT_EQ(test::RunCli({"install", third.path(), "--from", saved.path(), "--no-backup"}).exitCode, 0);
    EXPECT_EQ(third.Read(), first);
    // A configured disk says so when it is written again.
    EXPECT_TRUE(Says(test::RunCli({"install", third.path(), "--from", saved.path(), "--no-backup"}),
                     "successfully configged"));
}

// The geometry a configuration gives is what the loader falls back on when
// the BIOS tells none: it is stored as given and shown as stored; left out,
// it is the disk's (255 heads, 63 sectors per track for an image file).
// bytesPerSector is always the disk's.
TEST_F(InstallCommand, GeometryOfAConfigurationIsStoredAsGiven) {
    struct Case {
        const char* settings;
        unsigned heads, sectorsPerTrack;
    } cases[] = {
        {R"("heads": 16, "sectorsPerTrack": 32, "bytesPerSector": 4096)", 16, 32},
        {R"("heads": 0, "sectorsPerTrack": 65535)", 0, 65535},
        {R"("sectorsPerTrack": 17)", 255, 17},
        {R"("auxLba": 1)", 255, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        disk.Write(original);
        WriteText(config, std::string(R"({"settings": {)") + c.settings + R"(}, "entries": [{}]})");
        const auto installed = test::RunCli({"install", disk.path(), "--config", config.path(), "--no-backup"});
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
        const LoaderHeader h = LoadLayout<LoaderBootSector>(disk.Read().data()).header;
        EXPECT_EQ(h.heads.get(), c.heads);
        EXPECT_EQ(h.sectorsPerTrack.get(), c.sectorsPerTrack);
        EXPECT_EQ(h.bytesPerSector.get(), 512);

        const auto info = test::RunCli({"info", disk.path()});
        EXPECT_TRUE(std::regex_search(info.output, std::regex("\\n  heads +" + std::to_string(c.heads) + "\\n")))
            << info.output;
        EXPECT_TRUE(std::regex_search(info.output, std::regex("\\n  sectorsPerTrack +" +
                                                              std::to_string(c.sectorsPerTrack) + "\\n")))
            << info.output;
        EXPECT_TRUE(Says(test::RunCli({"show", disk.path()}), std::to_string(c.heads) + " heads, " +
                                                              std::to_string(c.sectorsPerTrack) + " sectors per track"));
        const auto exported = test::RunCli({"export", disk.path()});
        EXPECT_TRUE(Says(exported, "\"heads\": " + std::to_string(c.heads) + ",")) << exported.output;
    }
}

TEST_F(InstallCommand, SaveWritesNoFileItCannotMake) {
    test::TempFile saved("tolvin-saved");
    const auto unwritable = test::RunCli({"save", disk.path(), disk.path() + "/menu.bin"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(Says(unwritable, "Cannot write the file")) << unwritable.output;
    WriteText(config, R"({"entries": [{"bootType": "GRUB"}]})");
    const auto refused = test::RunCli({"save", disk.path(), saved.path(), "--config", config.path()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Says(refused, "entries[0].bootType")) << refused.output;
    EXPECT_FALSE(std::filesystem::exists(saved.path()));
    EXPECT_EQ(disk.Read(), original);
}

TEST_F(InstallCommand, DryRunShowsTheWritesAndWritesNothing) {
    WriteText(config, menu);
    const auto dry = test::RunCli({"install", disk.path(), "--config", config.path(), "--dry-run", "--backup",
                                   backup.path()});
    ASSERT_EQ(dry.exitCode, 0) << dry.output;
    for (const char* line : {"write LBA 100..120 (21 sectors): image bytes 0x0200..0x2BFF",
                             "write LBA 0 (1 sector): sector 0", "the loader reads LBA 100..129 (30 sectors)",
                             "nothing was written"})
        EXPECT_TRUE(Says(dry, line)) << line << "\n" << dry.output;
    EXPECT_EQ(disk.Read(), original);
    EXPECT_FALSE(std::filesystem::exists(backup.path()));
}

// A configuration that is refused, by the reader or by the install's
// placement rules, leaves the disk and the backup folder as they were.
// Item texts go to the disk in the configuration's code page (936 for a
// Chinese text), and export names it and gives the texts back as they were.
TEST_F(InstallCommand, TextsAreStoredInTheConfigurationsCodepage) {
    WriteText(config, R"({"settings": {"auxLba": 1},
                          "entries": [{"partitionNumber": 0, "text": "启动 Linux"}, {"text": "Caf\u00e9"}]})");
    const auto installed = test::RunCli({"install", disk.path(), "--config", config.path(), "--no-backup"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    const auto bytes = disk.Read();
    const auto text = [&](unsigned item) {   // the image lies in one run from LBA 0 (auxLba 1)
        const auto record = LoadLayout<MenuItemRecord>(&bytes[offsetof(LoaderImage, items) + item * sizeof(MenuItemRecord)]);
        return std::string(record.text.data(), strnlen(record.text.data(), record.text.size()));
    };
    EXPECT_EQ(text(0), "\xc6\xf4\xb6\xaf Linux");
    EXPECT_EQ(text(1), "Caf\xa8\xa6");   // GBK has the e-acute of pinyin
    const auto exported = test::RunCli({"export", disk.path()});
    EXPECT_TRUE(Says(exported, "\"codepage\": 936,")) << exported.output;
    EXPECT_TRUE(Says(exported, "\"text\": \"启动 Linux\"")) << exported.output;
    EXPECT_TRUE(Says(test::RunCli({"show", "--codepage", "936", disk.path()}), "1. \"启动 Linux\""));
}

TEST_F(InstallCommand, RefusedConfigurationsWriteNothing) {
    struct Case {
        std::string json;
        const char* says;
    } cases[] = {
        {"{\"entries\": [{}], \"colour\": 1}", "unknown key colour"},
        {"{\"entries\": [{\"colour\": \"Pink\"}]}", "entries[0].colour is not allowed; allowed: \"Black\""},
        {"{\"settings\": {\"auxLba\": 0}, \"entries\": [{}]}", "settings.auxLba is not allowed"},
        {"{\"settings\": {\"heads\": 65536}, \"entries\": [{}]}", "settings.heads is not allowed"},
        {"{\"settings\": {\"sectorsPerTrack\": -1}, \"entries\": [{}]}", "settings.sectorsPerTrack is not allowed"},
        {"{\"settings\": {\"auxLba\": 2040}, \"entries\": [{}]}",
         "settings.auxLba is 2040; allowed on this disk: 1..2028, 7168..8162"},
        {"{\"settings\": {\"auxLba\": 7160}, \"entries\": [{}]}", "would overwrite a partition"},
        {"{\"settings\": {\"auxLba\": 8180}, \"entries\": [{}]}", "past the end of the disk"},
        {"{\"entries\": [{\"picture\": \"missing.bmp\"}]}", "entries[0].picture names, "},
        {"{\"entries\": [", "not valid JSON"},
        {"{\"codepage\": 1252, \"entries\": [{\"text\": \"启动\"}]}", "entries[0].text is not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        WriteText(config, c.json);
        const auto result = test::RunCli({"install", disk.path(), "--config", config.path(), "--backup", backup.path()});
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_TRUE(Says(result, c.says)) << result.output;
        EXPECT_EQ(disk.Read(), original);
        EXPECT_FALSE(std::filesystem::exists(backup.path()));
    }
    const auto missing = test::RunCli({"install", disk.path(), "--config", config.path() + ".missing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Says(missing, "Cannot read the file")) << missing.output;
    const auto both = test::RunCli({"install", disk.path(), "--config", config.path(), "--from", config.path()});
    EXPECT_EQ(both.exitCode, 2);
    const auto notImage = test::RunCli({"install", disk.path(), "--from", config.path(), "--no-backup"});
    EXPECT_EQ(notImage.exitCode, 1);
    EXPECT_TRUE(Says(notImage, "holds no loader configuration")) << notImage.output;
    EXPECT_EQ(disk.Read(), original);
}

// Entries of another disk are checked against the disk --disk names for it,
// or said to be taken as given; a misfit writes nothing. The disk given as
// hd1 has FAT32 as partition 0 and Linux as partition 1.
TEST_F(InstallCommand, EntriesOfAnotherDiskAreCheckedAgainstThatDisk) {
    test::TempFile hd1;
    hd1.Write(PartitionedDisk(0x0d15c001));
    const std::string hd1Option = "hd1=" + hd1.path();
    const auto menuWith = [](const std::string& secondEntry) {
        return R"({"entries": [{"partitionNumber": 0}, )" + secondEntry +
               R"(, {"disk": "hd2", "source": "lba", "lba": 4096}]})";
    };
    struct Case {
        std::string entry;
        std::vector<std::string> options;
        int exitCode;
        std::vector<std::string> says;
    } cases[] = {
        {R"({"disk": "hd1", "partitionNumber": 1})", {},
         0, {"entry 2 boots from hd1, which --disk hd1=PATH did not name: not checked, taken as given",
             "entry 3 boots from hd2, which --disk hd2=PATH did not name"}},
        {R"({"disk": "hd1", "swap": true, "partitionNumber": 1})", {"--disk", hd1Option},
         0, {"entry 2 of hd1 fits the partitions of " + hd1.path(), "entry 3 boots from hd2"}},
        {R"({"disk": "hd1", "source": "file", "fileName": "BOOT.BIN", "partitionNumber": 0})", {"--disk", hd1Option},
         0, {"entry 2 of hd1 fits"}},
        {R"({"disk": "hd1", "partitionNumber": 4})", {"--disk", hd1Option},
         1, {"Entry 2 (hd1, partition 4) boots a partition that its disk does not have. Nothing was written."}},
        {R"({"disk": "hd1", "source": "file", "fileName": "BOOT.BIN", "partitionNumber": 1})", {"--disk", hd1Option},
         1, {"Entry 2 (hd1, partition 1) boots a file from a partition that is not FAT16, FAT32 or NTFS."}},
        {R"({"disk": "hd1", "partitionNumber": 1})", {"--disk", "hd1=" + test::FixturePath("gpt-parts.img")},
         1, {"Entry 2 (hd1, partition 1) boots a partition of a GPT disk that the loader does not start from"}},
        {R"({"disk": "hd1", "partitionNumber": 1})", {"--disk", "hd1=" + hd1.path() + ".missing"}, 1, {}},
        {R"({"disk": "hd1", "partitionNumber": 1})", {"--disk", hd1Option, "--disk", hd1Option},
         1, {"--disk names hd1 twice"}},
        {R"({"disk": "hd1", "partitionNumber": 1})", {"--disk", "hd0=" + hd1.path()},
         2, {"--disk must be hd1=PATH .. hd7=PATH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        disk.Write(original);
        WriteText(config, menuWith(c.entry));
        std::vector<std::string> args = {"install", disk.path(), "--config", config.path(), "--no-backup"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = test::RunCli(args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        for (const std::string& text : c.says) EXPECT_TRUE(Says(result, text)) << text << "\n" << result.output;
        if (c.exitCode != 0) {
            EXPECT_EQ(disk.Read(), original);
        }
    }
}

// disk and swap go through export and install unchanged, and show says them.
TEST_F(InstallCommand, DiskAndSwapRoundTrip) {
    WriteText(config, R"({"entries": [{"partitionNumber": 0}, {"disk": "hd3", "swap": true, "partitionNumber": 5},
                                        {"disk": "hd1", "source": "lba", "lba": 77}]})");
    ASSERT_EQ(test::RunCli({"install", disk.path(), "--config", config.path(), "--no-backup"}).exitCode, 0);
    const auto exported = test::RunCli({"export", disk.path()});
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    for (const char* text : {"\"disk\": \"hd0\",\n      \"swap\": false", "\"disk\": \"hd3\",\n      \"swap\": true",
                             "\"disk\": \"hd1\",\n      \"swap\": false"})
        EXPECT_TRUE(Says(exported, text)) << text << "\n" << exported.output;
    test::TempFile second;
    second.Write(original);
    WriteText(config, exported.output);
    ASSERT_EQ(test::RunCli({"install", second.path(), "--config", config.path(), "--no-backup"}).exitCode, 0);
    EXPECT_EQ(second.Read(), disk.Read());
    const auto shown = test::RunCli({"show", disk.path()});
    EXPECT_TRUE(Says(shown, "boots the boot sector of partition 5; on disk hd3, swapped with hd0 (the booted system "
                            "sees it as drive 0x80)")) << shown.output;
    EXPECT_TRUE(Says(shown, "boots 1 sector(s) from LBA 77 as PBR or PBR file; on disk hd1\n")) << shown.output;
}

// The configurator's bytes of an image whose entries name no other disk are
// those it wrote before entries could: header, disk signature and table,
// entry table, menu rows, digits and item records of a first install and of a
// JSON configuration, by their FNV-1a hashes taken from images written then.
TEST_F(InstallCommand, ImagesWithoutOtherDisksKeepTheirBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "the hashes hold cells drawn by FreeType; tolvin.exe draws item texts with GDI";
#endif
    const auto configuredBytes = [&](std::vector<std::string> args) {
        disk.Write(original);
        args.insert(args.begin(), {"install", disk.path(), "--no-backup"});
        EXPECT_EQ(test::RunCli(args).exitCode, 0);
        test::TempFile saved("tolvin-saved");
        EXPECT_EQ(test::RunCli({"save", disk.path(), saved.path()}).exitCode, 0);
        const std::vector<std::uint8_t> image = saved.Read();
        std::vector<std::uint8_t> bytes;
        const auto take = [&](std::size_t from, std::size_t to) {
            bytes.insert(bytes.end(), image.begin() + from, image.begin() + std::min(to, image.size()));
        };
        take(0x015, 0x032);   // LoaderHeader
        take(0x1B8, 0x200);   // disk signature, partition table
        take(0x1E00, 0x1FE0);   // the ten entries
        take(0x2000, image.size());   // rows, digits, item records
        return bytes;
    };
    const auto fnv1a = [](const std::vector<std::uint8_t>& bytes) {
        std::uint64_t hash = 0xcbf29ce484222325ull;
        for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
        return hash;
    };
    EXPECT_EQ(fnv1a(configuredBytes({})), 0xb36788952e7c7e61ull);
    WriteText(config, menu);
    EXPECT_EQ(fnv1a(configuredBytes({"--config", config.path()})), 0xb7c5efe4757ed049ull);
}

// Pictures named in a configuration are found beside it: a background
// picture gives the rows its default twin gives, and a picture too small for
// its place is refused before anything is written.
TEST_F(InstallCommand, PicturesBesideTheConfiguration) {
    const std::filesystem::path folder = std::filesystem::path(disk.path() + ".pictures");
    std::filesystem::create_directories(folder);
    const auto picture = DefaultPictureBmp(kDefaultPicture2, Language::English);
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<std::streamsize>(bytes.size()));
    };
    write("back.bmp", std::vector<std::uint8_t>(picture.begin(), picture.end()));
    // A 24-bit picture of one pixel.
    std::vector<std::uint8_t> tiny(58, 0);
    tiny[0] = 'B';
    tiny[1] = 'M';
    PutLe32(&tiny[2], 58);
    PutLe32(&tiny[10], 54);
    PutLe32(&tiny[14], 40);
    PutLe32(&tiny[18], 1);
    PutLe32(&tiny[22], 1);
    PutLe16(&tiny[26], 1);
    PutLe16(&tiny[28], 24);
    write("tiny.bmp", tiny);
    const auto install = [&](const std::string& json, const test::TempFile& target) {
        std::ofstream(folder / "menu.json") << json;
        return test::RunCli({"install", target.path(), "--config", (folder / "menu.json").string(), "--no-backup"});
    };

    const auto fromPicture = install(R"({"entries": [{"text": "A"}, {"picture": "back.bmp"}],
                                         "background": {"picture": "back.bmp"}})", disk);
    ASSERT_EQ(fromPicture.exitCode, 0) << fromPicture.output;
    test::TempFile twin;
    twin.Write(original);
    ASSERT_EQ(install(R"({"entries": [{"text": "A"}, {"picture": "back.bmp"}], "background": "default 2"})", twin)
                  .exitCode, 0);
    EXPECT_EQ(twin.Read(), disk.Read());

    twin.Write(original);
    for (const char* json : {R"({"entries": [{"picture": "tiny.bmp"}]})",
                             R"({"entries": [{}], "background": {"picture": "tiny.bmp"}})"}) {
        const auto refused = install(json, twin);
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_TRUE(Says(refused, "tiny.bmp")) << refused.output;
        EXPECT_EQ(twin.Read(), original);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(InstallCommand, BackupThenRestoreGivesTheDiskBack) {
    const auto installed = test::RunCli({"install", disk.path(), "--backup", backup.path()});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    EXPECT_TRUE(Says(installed, "saved in " + backup.path())) << installed.output;
    const auto withLoader = disk.Read();
    ASSERT_NE(withLoader, original);

    // Another disk, and this disk with a changed partition table: refused, nothing written.
    test::TempFile other;
    other.Write(PartitionedDisk(0x0badf00d));
    const auto otherDisk = test::RunCli({"restore", backup.path(), other.path()});
    EXPECT_EQ(otherDisk.exitCode, 1);
    EXPECT_TRUE(Says(otherDisk, "another disk")) << otherDisk.output;
    EXPECT_EQ(other.Read(), PartitionedDisk(0x0badf00d));
    auto changed = withLoader;
    test::SetEntry(changed.data(), 1, 0x83, 6144, 512);
    disk.Write(changed);
    const auto changedTable = test::RunCli({"restore", backup.path(), disk.path()});
    EXPECT_EQ(changedTable.exitCode, 1);
    EXPECT_TRUE(Says(changedTable, "partition table of the disk has changed")) << changedTable.output;
    EXPECT_EQ(disk.Read(), changed);

    // A damaged backup is no backup.
    auto damaged = backup.Read();
    damaged[damaged.size() / 2] ^= 1;
    test::TempFile bad("tolvin-backup");
    bad.Write(damaged);
    disk.Write(withLoader);
    const auto refused = test::RunCli({"restore", bad.path(), disk.path()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Says(refused, "is no backup of this program, or it is damaged")) << refused.output;
    EXPECT_EQ(disk.Read(), withLoader);

    const auto restored = test::RunCli({"restore", backup.path(), disk.path()});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_EQ(disk.Read(), original);
}

TEST_F(InstallCommand, InstallWhoseBackupCannotBeWrittenWritesNothing) {
    // A file stands where the backup's folder would be.
    const auto result = test::RunCli({"install", disk.path(), "--backup", disk.path() + "/backup.bin"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(Says(result, "cannot be written, so nothing was installed")) << result.output;
    EXPECT_EQ(disk.Read(), original);
}

TEST_F(InstallCommand, ADiskThatCannotBeReadWholeGetsNothing) {
    const std::vector<std::uint8_t> cut(original.begin(), original.begin() + 2048 * 512);   // before partition 0
    disk.Write(cut);
    for (const std::string command : {"install", "save"}) {
        test::TempFile saved("tolvin-saved");
        const auto result = command == "install" ? test::RunCli({"install", disk.path(), "--backup", backup.path()})
                                                 : test::RunCli({"save", disk.path(), saved.path()});
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_TRUE(Says(result, "Error read sector 2048: ")) << result.output;
        EXPECT_TRUE(Says(result, "nothing was written")) << result.output;
        EXPECT_FALSE(std::filesystem::exists(saved.path()));
    }
    EXPECT_EQ(disk.Read(), cut);
    EXPECT_FALSE(std::filesystem::exists(backup.path()));
}

#ifndef _WIN32
TEST_F(InstallCommand, BackupGoesToTheStateDirectoryByDefault) {
    const std::filesystem::path state = std::filesystem::path(disk.path() + ".state");
    const std::string command = "XDG_STATE_HOME='" + state.string() + "' " + test::Quote(test::CliPath()) +
                                " install " + test::Quote(disk.path()) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    EXPECT_EQ(pclose(pipe), 0) << output;
    std::vector<std::filesystem::path> backups;
    for (const auto& file : std::filesystem::directory_iterator(state / "tolvin")) backups.push_back(file.path());
    ASSERT_EQ(backups.size(), 1u);
    const std::string name = backups[0].filename().string();
    EXPECT_EQ(name.rfind("backup-" + std::filesystem::path(disk.path()).filename().string() + "-", 0), 0u) << name;
    EXPECT_NE(output.find("saved in " + backups[0].string()), std::string::npos) << output;
    std::filesystem::remove_all(state);
}
#endif

}  // namespace
}  // namespace tolvin
