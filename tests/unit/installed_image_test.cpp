#include "config/installed_image.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstring>
#include <filesystem>

#include "config/image_install.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

// A recognisable image with two entries, laid out at auxLba as the
// configurator would place it.
LoaderImage SampleImage(std::uint64_t auxLba) {
    LoaderImage image;
    LayOutShippedImage(image);
    image.sector0.header.auxLba = auxLba;
    image.sector0.header.itemCount = 3;
    image.sector0.mbrTail.bootSignature = {0x55, 0xAA};
    image.entries[0].partitionNumber = 4;
    image.entries[0].hotkey = 0x0231;
    image.entries[1].source = kSourceFile;
    image.entries[1].bootType = kBootGrldr;
    std::strcpy(image.entries[1].fileName.data(), "BOOT/GRLDR");
    return image;
}

// A zeroed disk of the given size with the image placed on it.
void Install(LoaderImage image, const test::TempFile& file, std::uint64_t sectors) {
    file.Write(std::vector<std::uint8_t>(sectors * 512, 0));
    test::RecordingReporter reporter;
    TargetDisk disk;
    DiskIo io{disk, reporter};
    ASSERT_TRUE(SelectTargetDisk(io, file.path()));
    ASSERT_TRUE(InstallImage(io, image)) << (reporter.errors.empty() ? "" : reporter.errors[0]);
}

TEST(ReadInstalledImage, FindsTheDataSectorsForEitherPlacement) {
    for (std::uint64_t auxLba : {1ull, 100ull}) {
        test::TempFile file;
        Install(SampleImage(auxLba), file, 160);
        IoStatus status;
        auto device = OpenSectorFile(file.path(), status);
        ASSERT_TRUE(device);
        InstalledImage image;
        ASSERT_TRUE(ReadInstalledImage(*device, image, status));
        EXPECT_EQ(image.version, 0x0201);
        ASSERT_TRUE(image.layout);
        EXPECT_EQ(image.contiguous, auxLba == 1);
        EXPECT_FALSE(image.dataProblem.failed()) << FailureText(image.dataProblem);
        const BootEntry second = EntryOf(image.bytes.data(), *image.layout, 2);
        EXPECT_STREQ(second.fileName.data(), "BOOT/GRLDR") << auxLba;
        EXPECT_EQ(EntryOf(image.bytes.data(), *image.layout, 1).hotkey.get(), 0x0231) << auxLba;
    }
}

TEST(ReadInstalledImage, SavedFileIsContiguousWhateverItsAuxLba) {
    test::TempFile file;
    const LoaderImage image = SampleImage(2048);
    file.Write(std::vector<std::uint8_t>(image.bytes(), image.bytes() + ImageLength(3)));
    IoStatus status;
    auto device = OpenSectorFile(file.path(), status);
    InstalledImage read;
    ASSERT_TRUE(ReadInstalledImage(*device, read, status));
    EXPECT_TRUE(read.contiguous);
    EXPECT_EQ(EntryOf(read.bytes.data(), *read.layout, 2).bootType, kBootGrldr);
}

TEST(ReadInstalledImage, OlderHeaderWidensWithoutGeometry) {
    std::array<std::uint8_t, 0x2000> bytes{};
    const ImageLayout layout = *LayoutForVersion(0x0104);
    PutLe16(&bytes[layout.headerOffset], 512);               // bytesPerSector
    PutLe64(&bytes[layout.headerOffset + 2], 77);            // auxLba
    bytes[layout.headerOffset + 10] = 5;                     // itemCount
    bytes[layout.headerOffset + 24] = 2;                     // lastSelected
    std::memcpy(&bytes[layout.entryTableOffset + 48 + 0x10], "NTLDR", 6);
    const LoaderHeader h = HeaderOf(bytes.data(), layout);
    EXPECT_EQ(h.heads.get(), 0);
    EXPECT_EQ(h.bytesPerSector.get(), 512);
    EXPECT_EQ(h.auxLba.get(), 77u);
    EXPECT_EQ(h.itemCount, 5);
    EXPECT_EQ(h.lastSelected, 2);
    const BootEntry e = EntryOf(bytes.data(), layout, 2);
    EXPECT_STREQ(e.fileName.data(), "NTLDR");
    EXPECT_EQ(e.hideMask.get(), 0);   // 0.1.x entries have no hide mask
    // The settings of a sector 0 go by its version's layout, never the current one.
    EXPECT_EQ(StoredHeader(bytes.data(), 0x0104)->auxLba.get(), 77u);
    EXPECT_FALSE(StoredHeader(bytes.data(), 0x0999));
}

class InfoCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(test::CliPath(), nullptr) << "TOLVIN_CLI is not set";
    }
};

TEST_F(InfoCommand, ShowsInstalledSettingsAndEntries) {
    test::TempFile file;
    Install(SampleImage(100), file, 160);
    const auto r = test::RunCli({"info", file.path()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("boot program: TOLVIN loader"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("version: 0.2.1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("auxLba               100"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2: partition 0, flags 0x00, source 1 (from a file), bootType 2 (GRLDR/GRLDR.MBR)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("fileName \"BOOT/GRLDR\""), std::string::npos) << r.output;
}

TEST_F(InfoCommand, PlainDiskHasNoLoader) {
    const auto r = test::RunCli({"info", test::FixturePath("base-mbr.img")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("boot program: none (the boot code area is empty)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("loader: none"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("version: N/A"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("disk signature: 1234ABCD"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("partition slot 0: type 0x0C (active), first LBA 2048, 40960 sectors"),
              std::string::npos)
        << r.output;
}

TEST_F(InfoCommand, BadInputIsAClearErrorWithExitCodeOne) {
    test::TempFile empty, shortFile, oneShort, oneOver;
    empty.Write({});
    shortFile.Write(std::vector<std::uint8_t>(300, 0));
    oneShort.Write(std::vector<std::uint8_t>(511, 0));
    oneOver.Write(std::vector<std::uint8_t>(513, 0));
    // Without a trailing separator, which would escape the closing quote of a Windows command line.
    std::filesystem::path temp = std::filesystem::temp_directory_path();
    if (!temp.has_filename()) temp = temp.parent_path();
    const std::string directory = temp.string();
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {empty.path() + ".missing", nullptr},   // the system's words
        {empty.path(), "less than one 512-byte sector"},
        {shortFile.path(), "less than one 512-byte sector"},
        {oneShort.path(), "less than one 512-byte sector"},
        {oneOver.path(), "not a whole number of 512-byte sectors"},
#ifdef _WIN32
        {directory, nullptr},
#else
        {directory, "directory"},
#endif
    };
    for (const auto& c : cases) {
        for (const char* command : {"info", "partitions", "check", "preview"}) {
            std::vector<std::string> args = {command, c.path};
            if (std::string(command) == "preview") args.push_back(empty.path() + ".png");
            const auto r = test::RunCli(args);
            EXPECT_EQ(r.exitCode, 1) << command << " " << c.path << "\n" << r.output;
            EXPECT_EQ(r.output.rfind("tolvin: ", 0), 0u) << command << " " << r.output;
            if (c.message) {
                EXPECT_NE(r.output.find(c.message), std::string::npos) << command << " " << r.output;
            }
        }
    }
    EXPECT_EQ(test::RunCli({"info"}).exitCode, 2);
}

#ifndef _WIN32
TEST_F(InfoCommand, AFifoIsRefusedWithoutWaitingForAWriter) {
    test::TempFile fifo;
    ASSERT_EQ(::mkfifo(fifo.path().c_str(), 0600), 0);
    for (const char* command : {"info", "partitions"}) {
        const auto r = test::RunCli({command, fifo.path()});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("not a disk image file or block device"), std::string::npos) << r.output;
    }
}
#endif

TEST_F(InfoCommand, PathsWithSpacesAndNonAsciiCharactersWork) {
#ifdef _WIN32
    // The Windows program takes paths in the ANSI code page, like every text it handles.
    const std::string dir = (std::filesystem::temp_directory_path() / "tolvin disk").string();
    const std::string name = "my disk.img";
#else
    const std::string dir = (std::filesystem::temp_directory_path() / "tolvin disk ä 数据").string();
    const std::string name = "my disk é.img";
#endif
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    std::filesystem::copy_file(test::FixturePath("base-mbr.img"), path, std::filesystem::copy_options::overwrite_existing);
    const auto r = test::RunCli({"info", path});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(name + ": "), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolvin
