#include "disk/disk_list.h"

#include <gtest/gtest.h>

#include <map>

#include "common/text_helpers.h"
#include "disk/drive_letters.h"
#include "disk/sector_device.h"
#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

TEST(DriveLetters, RootsAndWhichLettersLieOnADisk) {
    const char roots[] = "A:\\\0C:\\\0D:\\\0E:\\\0F:\\\0G:\\\0H:\\\0\0";
    const std::vector<char> letters = ParseDriveRoots(roots, sizeof roots - 1);
    ASSERT_EQ(std::string(letters.begin(), letters.end()), "ACDEFGH");

    // A: a floppy that cannot be asked; E: a CD-ROM; G: a volume spanning all of
    // disk 1 (partition number 0); H: a volume without a partition number.
    const std::map<char, DriveNumber> answers = {
        {'A', kNotOnADisk},      {'C', {7, 0, 1}}, {'D', {7, 0, 2}},          {'E', kNotOnADisk},
        {'F', {7, 2, 1}},        {'G', {7, 1, 0}}, {'H', {7, 1, 0xFFFFFFFF}},
    };
    std::vector<char> asked;
    const auto map = BuildDriveLetterMap(letters, [&](char letter) {
        asked.push_back(letter);
        return answers.at(letter);
    });
    EXPECT_EQ(std::string(asked.begin(), asked.end()), "ACDEFGH");

    const struct {
        std::uint32_t disk;
        const char* letters;
    } cases[] = {{0, "C: D:"}, {1, "G:"}, {2, "F:"}, {3, ""}, {0xFFFFFFFF, ""}};
    for (const auto& c : cases) EXPECT_EQ(DriveLettersOfDisk(map, c.disk), c.letters) << c.disk;

    // The line a disk with and without letters gets.
    EXPECT_EQ(FormatDiskLine("SATA", "QEMU HARDDISK", "20.0 GB", DriveLettersOfDisk(map, 0)),
              "SATA: QEMU HARDDISK (20.0 GB, C: D:)");
    EXPECT_EQ(FormatDiskLine("USB", "Stick", "7.5 GB", DriveLettersOfDisk(map, 3)), "USB: Stick (7.5 GB)");
}

TEST(DriveLetters, AnEmptyOrTruncatedRootListGivesNoLetters) {
    EXPECT_TRUE(ParseDriveRoots("\0\0", 2).empty());
    const char truncated[] = {'C', ':', '\\', '\0', 'D', ':'};   // cut off by the buffer's end
    const std::vector<char> letters = ParseDriveRoots(truncated, sizeof truncated);
    EXPECT_EQ(std::string(letters.begin(), letters.end()), "CD");
}

TEST(ImageDiskLines, FilesInOrderNumberedFrom100WithoutTheUnopenable) {
    EXPECT_EQ(FormatImageLine("/tmp/vm/disk1.img", 2048 * 64), "File: disk1.img (64.0 MB)");
    EXPECT_EQ(FormatImageLine("Z:\\images\\big.img", 2048ull * 1500), "File: big.img (1.5 GB)");
    EXPECT_EQ(FormatImageLine("plain.img", 1), "File: plain.img (0.0 MB)");

    test::TempFile first("first"), second("second"), ragged("ragged");
    first.Write(std::vector<std::uint8_t>(512 * 2048));
    second.Write(std::vector<std::uint8_t>(512 * 4096));
    ragged.Write(std::vector<std::uint8_t>(512 * 4096 + 100));   // not a whole number of sectors: no disk
    std::vector<UnopenedImage> unopened;
    const std::vector<DiskLine> lines =
        ImageDiskLines({first.path(), first.path() + ".missing", second.path(), ragged.path()}, Language::English,
                       &unopened);
    ASSERT_EQ(lines.size(), 2u);
    // What was left out, with the system's reason or the size problem.
    ASSERT_EQ(unopened.size(), 2u);
    EXPECT_EQ(unopened[0].path, first.path() + ".missing");
    EXPECT_EQ(unopened[0].reason, CutTrailingBlanks(SystemErrorText(2)));   // ENOENT, ERROR_FILE_NOT_FOUND
    EXPECT_EQ(unopened[1].path, ragged.path());
    EXPECT_EQ(unopened[1].reason, FailureText(ImageSizeProblem(512 * 4096 + 100, 512)));
    std::vector<UnopenedImage> unopenedChinese;
    ImageDiskLines({ragged.path()}, Language::SimplifiedChinese, &unopenedChinese);
    ASSERT_EQ(unopenedChinese.size(), 1u);
    EXPECT_EQ(unopenedChinese[0].reason, FailureText(ImageSizeProblem(512 * 4096 + 100, 512), Language::SimplifiedChinese));
    EXPECT_EQ(lines[0].number, 100u);
    EXPECT_EQ(lines[0].devicePath, first.path());
    EXPECT_NE(lines[0].line.find("(1.0 MB)"), std::string::npos) << lines[0].line;
    EXPECT_EQ(lines[1].number, 102u);   // numbered by position, so a disk keeps its number
    EXPECT_NE(lines[1].line.find("(2.0 MB)"), std::string::npos) << lines[1].line;
    EXPECT_EQ(lines[1].line.rfind("File: second-", 0), 0u) << lines[1].line;
}

}  // namespace
}  // namespace tolvin
