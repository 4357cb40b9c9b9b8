// The tolvin command line: the option tables, the commands that show an
// installed menu, and what reaches the terminal from a disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "boot/blobs.h"
#include "cli/command.h"
#include "config/image_install.h"
#include "tests/support/menu_image.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"
#include "tolvin_version.h"

namespace tolvin {
namespace {

// The first size bytes of a fixture image (fewer when it is shorter).
std::vector<std::uint8_t> FixtureHead(const std::string& name, std::size_t size) {
    std::ifstream fixture(test::FixturePath(name), std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    fixture.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(fixture.gcount()));
    return bytes;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(test::CliPath(), nullptr) << "TOLVIN_CLI is not set"; }
    void TearDown() override { DestroyPreviewCanvas(canvas); }

    // A disk image of the given size with a composed menu placed on it.
    void InstallMenu(const std::vector<std::string>& texts, std::uint64_t sectors = 80) {
        ASSERT_TRUE(test::ComposeDefaultMenu(image, texts, canvas));
        disk.Write(std::vector<std::uint8_t>(sectors * 512, 0));
        Place();
    }
    // Installs the image as it now is.
    void Place() {
        test::RecordingReporter reporter;
        TargetDisk target;
        DiskIo io{target, reporter};
        ASSERT_TRUE(SelectTargetDisk(io, disk.path()));
        ASSERT_TRUE(InstallImage(io, image)) << (reporter.errors.empty() ? "" : reporter.errors[0]);
    }

    PreviewCanvas canvas;
    LoaderImage image{};
    test::TempFile disk;
};

TEST_F(Cli, EveryCommandHasHelpAndRefusesAWrongLine) {
    for (const std::string command :
         {"check", "partitions", "rebuild-mbr", "info", "preview", "show", "export", "disks"}) {
        SCOPED_TRACE(command);
        const auto help = test::RunCli({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.output.rfind("usage: tolvin " + command, 0), 0u) << help.output;
        EXPECT_NE(help.output.find("-h, --help"), std::string::npos) << help.output;

        const auto unknown = test::RunCli({command, "--no-such-option", "x"});
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_NE(unknown.output.find("unknown option '--no-such-option'"), std::string::npos) << unknown.output;
        EXPECT_NE(unknown.output.find("usage: tolvin " + command), std::string::npos) << unknown.output;

        // partitions takes up to eight disks (hd0..hd7); the others at most two operands
        std::vector<std::string> tooMany{command, "a", "b", "c"};
        if (command == "partitions") tooMany.insert(tooMany.end(), {"d", "e", "f", "g", "h", "i"});
        EXPECT_EQ(test::RunCli(tooMany).exitCode, 2);
    }
    const auto missingValue = test::RunCli({"show", "disk.img", "--sector-size"});
    EXPECT_EQ(missingValue.exitCode, 2);
    EXPECT_NE(missingValue.output.find("--sector-size needs a value"), std::string::npos) << missingValue.output;
    EXPECT_EQ(test::RunCli({"info", "--blobs", "disk.img"}).exitCode, 2);
    EXPECT_EQ(test::RunCli({"no-such-command"}).exitCode, 2);
    EXPECT_EQ(test::RunCli({"help"}).exitCode, 0);
}

// One version, the build's, for the program; the loader's is read from the loader it carries.
TEST_F(Cli, VersionAndHelpListEveryCommand) {
    const std::string expected = "tolvin " TOLVIN_VERSION_TEXT "\nloader " +
                                 FormatLoaderVersion(DetectLoaderVersion(LoaderCodeBlob().data())) +
                                 " (the boot manager this program installs)\n";
    EXPECT_EQ(FormatLoaderVersion(DetectLoaderVersion(LoaderCodeBlob().data())), TOLVIN_VERSION_TEXT);
    for (const char* word : {"--version", "version"}) {
        const auto version = test::RunCli({word});
        EXPECT_EQ(version.exitCode, 0) << word;
        EXPECT_EQ(version.output, expected) << word;
    }
    EXPECT_EQ(test::RunCli({"version", "extra"}).exitCode, 2);

    for (const std::vector<std::string>& words : {std::vector<std::string>{"help"}, {"--help"}, {"-h"}}) {
        const auto help = test::RunCli(words);
        EXPECT_EQ(help.exitCode, 0) << words[0];
        for (const cli::Command& command : cli::Commands())
            EXPECT_NE(help.output.find("  " + cli::UsageLine(command) + "\n      " + command.summary + "\n"),
                      std::string::npos)
                << command.name << "\n" << help.output;
    }
    for (const char* usage : {"  tolvin help [COMMAND]\n", "  tolvin version\n", " [--blobs] "})
        EXPECT_NE(test::RunCli({"help"}).output.find(usage), std::string::npos) << usage;
    const auto one = test::RunCli({"help", "show"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.output, test::RunCli({"show", "--help"}).output);
    const auto unknown = test::RunCli({"help", "no-such-command"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("unknown command 'no-such-command'"), std::string::npos) << unknown.output;
}

TEST_F(Cli, ShowTellsTheMenuInWords) {
    InstallMenu({"Windows", "Linux"});
    image.sector0.header.defaultEntry = 2;
    image.entries[1].source = kSourceFile;
    image.entries[1].bootType = kBootGrldr;
    image.entries[1].partitionNumber = 4;
    image.entries[1].hotkey = 0x3C00;
    std::strcpy(image.entries[1].fileName.data(), "BOOT/GRLDR");
    image.entries[0].flags = kFlagActivate | kFlagHide;
    image.entries[0].hideMask = 0x0006;
    image.entries[0].hotkey = 0x0231;
    image.entries[0].partitionNumber = 0;
    Place();

    const auto shown = test::RunCli({"show", disk.path()});
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    for (const char* line : {"TOLVIN loader 0.2.1\n",
                             "menu: 2 entries and the next-device row, at column 6, row 3\n",
                             "starts on: entry 2\n",
                             "countdown: 10 seconds (182 ticks), then the selected entry boots\n",
                             "highlight: the selected entry in White on DarkBlue\n",
                             "  1. \"Windows\" (Green), hotkey 1 (0x0231)\n",
                             "     boots the boot sector of partition 0; makes partition 0 active\n",
                             "     hides partitions: 1, 2\n",
                             "  2. \"Linux\" (Green), hotkey F2 (0x3C00)\n",
                             "     boots the file BOOT/GRLDR on partition 4 as GRLDR/GRLDR.MBR\n",
                             "  3. next-device row, hotkey none\n"})
        EXPECT_NE(shown.output.find(line), std::string::npos) << line << "\n" << shown.output;

    test::TempFile blank;
    blank.Write(std::vector<std::uint8_t>(64 * 512, 0));
    for (const std::string command : {"show", "export"}) {
        const auto none = test::RunCli({command, blank.path()});
        EXPECT_EQ(none.exitCode, 1);
        EXPECT_NE(none.output.find("has no loader installed"), std::string::npos) << none.output;
    }
}

TEST_F(Cli, ExportWritesTheJsonToAFileOrTheOutput) {
    InstallMenu({"Windows"});
    const auto printed = test::RunCli({"export", disk.path()});
    ASSERT_EQ(printed.exitCode, 0) << printed.output;
    EXPECT_EQ(printed.output.rfind("{\n  \"codepage\": 1252,\n  \"settings\": {\n    \"heads\": 255,", 0), 0u) << printed.output;
    EXPECT_NE(printed.output.find("\"text\": \"Windows\""), std::string::npos);

    test::TempFile json("tolvin-export");
    const auto written = test::RunCli({"export", disk.path(), "-o", json.path()});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const auto bytes = json.Read();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), printed.output);

    const auto unwritable = test::RunCli({"export", disk.path(), "--output", disk.path() + "/menu.json"});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.output.find("Cannot write the file"), std::string::npos) << unwritable.output;
}

// Texts from a disk hold any bytes: control characters and bytes that are
// no UTF-8 are shown as \xNN, and no line is split or coloured by them.
TEST_F(Cli, DiskTextsReachTheTerminalEscaped) {
    InstallMenu({"\x1b[2Jclear", "caf\xc3\xa9 \xff\xfe", "\xb2\xe2\xca\xd4"});   // the last in code page 936
    std::strcpy(image.entries[0].fileName.data(), "A\nB\x9b");
    image.entries[0].source = kSourceFile;
    Place();
    for (const std::string command : {"show", "info"}) {
        const auto result = test::RunCli({command, disk.path()});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("\xff"), std::string::npos);
        EXPECT_NE(result.output.find("A\\x0aB\\x9b"), std::string::npos) << result.output;
        if (command == "show") {
            EXPECT_NE(result.output.find("\"\\x1b[2Jclear\""), std::string::npos) << result.output;
            EXPECT_NE(result.output.find("\"caf\xc3\xa9 \\xff\\xfe\""), std::string::npos) << result.output;
        }
    }
    const auto chinese = test::RunCli({"show", "--codepage", "936", disk.path()});
    EXPECT_NE(chinese.output.find("  3. \"\xe6\xb5\x8b\xe8\xaf\x95\""), std::string::npos) << chinese.output;
    EXPECT_NE(chinese.output.find("\"caf\xc3\xa9 \\xff\\xfe\""), std::string::npos) << chinese.output;   // no GBK: kept
    EXPECT_NE(test::RunCli({"show", disk.path()}).output.find("  3. \"\\xb2\\xe2\\xca\\xd4\""), std::string::npos);
    const auto missing = test::RunCli({"show", disk.path() + "\x1b[31m"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output.find('\x1b'), std::string::npos) << missing.output;
}

// The FAT16 partition of a fixture with its label (boot sector and root
// directory) written in a code page; the disk cut to that partition's first
// sectors.
TEST_F(Cli, FatLabelsInACodePageAreConverted) {
    std::vector<std::uint8_t> bytes = FixtureHead("parts-primary.img", 2 << 20);
    ASSERT_EQ(bytes.size(), 2u << 20);
    std::fill(bytes.begin() + 0x1CE, bytes.begin() + 0x1FE, 0);   // only slot 0 stays
    const auto label = std::search(bytes.begin(), bytes.end(), std::begin("F16SMALL"), std::end("F16SMALL") - 1);
    const std::size_t bootLabel = static_cast<std::size_t>(label - bytes.begin());
    ASSERT_EQ(bootLabel, 0x10002Bu);
    struct Case {
        const char* codepage;
        const char* stored;   // 11 bytes
        const char* shown;    // with --codepage
        const char* raw;      // without it
    } cases[] = {
        {"850", "CAF\x90 \x8E\x99   ", "CAF\xc3\x89 \xc3\x84\xc3\x96", "CAF\\x90 \\x8e\\x99"},   // CAFÉ ÄÖ
        {"936", "\xb2\xe2\xca\xd4" "DISK   ", "\xe6\xb5\x8b\xe8\xaf\x95" "DISK", "\\xb2\\xe2\\xca\\xd4" "DISK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codepage);
        for (std::size_t at : {bootLabel, std::size_t{0x108800}}) std::memcpy(&bytes[at], c.stored, 11);
        disk.Write(bytes);
        const auto converted = test::RunCli({"partitions", "--codepage", c.codepage, disk.path()});
        EXPECT_NE(converted.output.find(std::string("MB, ") + c.shown + ")\n"), std::string::npos) << converted.output;
        const auto raw = test::RunCli({"partitions", disk.path()});
        EXPECT_NE(raw.output.find(std::string("MB, ") + c.raw + ")\n"), std::string::npos) << raw.output;
    }
    const auto unknown = test::RunCli({"partitions", "--codepage", "4", disk.path()});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.output.find("code page 4 is not known"), std::string::npos) << unknown.output;
}

// Several disks: the first one's lines as alone, then each other disk's lines
// with its BIOS name in front; a disk that cannot be opened fails the command
// without hiding the others.
TEST_F(Cli, PartitionsOfSeveralDisksNameTheOthers) {
    const std::string fixture = test::FixturePath("parts-primary.img");
    const auto alone = test::RunCli({"partitions", fixture});
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    ASSERT_FALSE(alone.output.empty());
    std::string expected = alone.output;
    for (const char* disk : {"hd1 ", "hd2 "}) {
        std::size_t start = 0;
        for (std::size_t end; (end = alone.output.find('\n', start)) != std::string::npos; start = end + 1)
            expected += disk + alone.output.substr(start, end + 1 - start);
    }
    const auto three = test::RunCli({"partitions", fixture, fixture, fixture});
    EXPECT_EQ(three.exitCode, 0);
    EXPECT_EQ(three.output, expected);
    const auto missing = test::RunCli({"partitions", fixture, fixture + ".missing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output.rfind(alone.output, 0), 0u) << missing.output;
}

// A disk cut short behind its first partition's start: every partition
// whose boot sector cannot be read is said once, its text and the system's
// text apart.
TEST_F(Cli, EachReadFailureIsSaidOnce) {
    const std::vector<std::uint8_t> bytes = FixtureHead("parts-primary.img", 1 << 20);
    ASSERT_EQ(bytes.size(), 1u << 20);
    disk.Write(bytes);
    const auto result = test::RunCli({"partitions", disk.path()});
    EXPECT_EQ(result.exitCode, 1);
    for (const char* lba : {"2048", "34816", "67584"}) {
        const std::string said = std::string("tolvin: Error read sector ") + lba + ": ";
        const std::size_t at = result.output.find(said);
        ASSERT_NE(at, std::string::npos) << result.output;
        EXPECT_NE(result.output[at + said.size()], ' ');
        EXPECT_EQ(result.output.find(said, at + 1), std::string::npos) << result.output;
    }
}

TEST_F(Cli, ImageFilesOfLargeSectorsNeedTheirSize) {
    const std::string disk4k = test::FixturePath("parts-4k.img");
    const auto info = test::RunCli({"info", "--sector-size", "4096", disk4k});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("sectors of 4096 bytes"), std::string::npos) << info.output;
    const auto asIs = test::RunCli({"info", disk4k});
    EXPECT_NE(asIs.output.find("sectors of 512 bytes"), std::string::npos) << asIs.output;
}

}  // namespace
}  // namespace tolvin
