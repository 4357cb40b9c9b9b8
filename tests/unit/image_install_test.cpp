// The order of the writes that put an image or a backup on a disk, and the
// seal that every stored image carries.
#include "config/image_install.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "boot/blobs.h"
#include "config/disk_backup.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

TEST(OrderedWrites, SectorZeroFirstOnlyWhenItNeedsNothingAfterIt) {
    enum Program { Loader, LoaderOtherCase, Conventional, Other, Blank };
    struct Case {
        Program program;
        bool dataAfter;
        bool first;
    };
    const Case cases[] = {
        {Loader, true, false},       {Loader, false, false},      {LoaderOtherCase, false, false},
        {Conventional, true, true},  {Conventional, false, true}, {Other, false, true},
        {Other, true, false},        {Blank, false, true},
    };
    const std::vector<PlacementRun> runs = {{100, 512, 2}, {0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "program " << c.program << " data after " << c.dataAfter);
        std::vector<std::uint8_t> bytes(3 * 512, 0);
        if (c.program == Loader || c.program == LoaderOtherCase) {
            std::memcpy(bytes.data(), LoaderCodeBlob().data(), 512);
            if (c.program == LoaderOtherCase) std::memcpy(bytes.data() + 2, "tolvin BY kavro", 15);
        } else if (c.program == Conventional) {
            std::memcpy(bytes.data(), ConventionalMbrBlob().data(), 512);
        } else if (c.program == Other) {
            for (std::size_t i = 0; i < 0x1B8; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
        test::SetEntry(bytes.data(), 0, 0x0C, 2048, 1000, 0x80);
        if (c.dataAfter) bytes[2 * 512 + 17] = 1;   // one byte in the last sector of the other run
        const auto ordered = OrderedWrites(runs, bytes.data(), 512);
        ASSERT_EQ(ordered.size(), 2u);
        EXPECT_EQ(ordered[c.first ? 0 : 1], (PlacementRun{0, 0, 1}));
    }
    // A run that starts at sector 0 and goes on is not moved.
    const std::vector<PlacementRun> one = {{0, 0, 21}};
    std::vector<std::uint8_t> zeros(21 * 512, 0);
    EXPECT_EQ(OrderedWrites(one, zeros.data(), 512), one);
}

// A disk with the conventional MBR and one partition at 2048.
void ConventionalDisk(test::MemoryDisk& m) {
    std::memcpy(m.memory.Sector(0), ConventionalMbrBlob().data(), 440);
    m.memory.Sector(0)[510] = 0x55;
    m.memory.Sector(0)[511] = 0xAA;
    test::SetEntry(m.memory.Sector(0), 0, 0x0C, 2048, 1000, 0x80);
}

LoaderImage MenuImage(std::uint8_t itemCount, std::uint8_t partition) {
    LoaderImage image;
    LayOutShippedImage(image);
    image.sector0.header.itemCount = itemCount;
    image.sector0.header.auxLba = 100;
    for (auto& entry : image.entries) entry.partitionNumber = partition;
    return image;
}

// Installs the image after taking the backup an install takes.
void InstallWithBackup(test::MemoryDisk& m, LoaderImage& image, DiskBackup& backup) {
    std::vector<std::uint8_t> sector0(m.memory.Sector(0), m.memory.Sector(0) + 512);
    InstallPlan plan;
    ASSERT_FALSE(PlanInstall(m.disk, image.sector0.header, OccupiedExtents(m.io, sector0.data()), plan).failed());
    ASSERT_TRUE(TakeBackup(m.io, plan, backup));
    ASSERT_TRUE(InstallImage(m.io, image)) << m.reporter.errors.front();
}

// A refusal on a GPT disk names what is in the way, in the user's language.
TEST(PlanInstall, NamesWhatIsInTheWayOfAGptDiskInEitherLanguage) {
    test::MemoryDisk m(8192);
    LoaderHeader header{};
    header.itemCount = 2;
    header.auxLba = 1;
    const struct {
        DiskExtent extent;
        const char* english;
        const char* chinese;
    } cases[] = {
        {{1, 33, kTextExtentGptPrimary, 0, true}, "LBA 1..20 (the primary GPT header and entry array) would",
         "位于 LBA 1..20（主 GPT 头和分区项数组）的辅助扇区"},
        {{10, 100, kTextExtentGptPartition, 3, true}, "LBA 1..20 (GPT partition 3) would",
         "位于 LBA 1..20（GPT 分区 3）的辅助扇区"},
    };
    for (const auto& c : cases) {
        InstallPlan plan;
        const Failure refused = PlanInstall(m.disk, header, {c.extent}, plan);
        EXPECT_EQ(refused.text, kTextAuxOverlapsGpt);
        EXPECT_NE(FailureText(refused).find(c.english), std::string::npos) << FailureText(refused);
        const std::string chinese = FailureText(refused, Language::SimplifiedChinese);
        EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
    }
}

// A backup's name comes from the disk's file name, in letters, digits, '-'
// and '.' only, whatever the name holds (on Windows too, where the path is
// UTF-8 beyond the ANSI code page).
TEST(BackupFileName, KeepsSafeCharactersOfTheDisksName) {
    const auto when = std::chrono::system_clock::time_point{};
    for (const auto& [path, start] : {std::pair<std::string, std::string>{"/tmp/disk-1.img", "backup-disk-1.img-"},
                                      {"/tmp/disk \xC3\xA4 1 \xE7\xA3\x81.img", "backup-disk____1____.img-"}}) {
        const std::string name = BackupFileName(path, when);
        EXPECT_EQ(name.rfind(start, 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".bin");
    }
}

TEST(RestoreBackup, AConventionalMbrGoesBackFirstAnOlderMenuLast) {
    for (const bool toOlderMenu : {false, true}) {
        for (const bool shortWrite : {false, true}) {
            for (unsigned failing = 1; failing <= 3; ++failing) {
                SCOPED_TRACE(testing::Message() << "older menu " << toOlderMenu << " short " << shortWrite
                                                << " failing write " << failing);
                test::MemoryDisk m(4096);
                ConventionalDisk(m);
                DiskBackup backup;
                LoaderImage older = MenuImage(2, 1);
                if (toOlderMenu) InstallWithBackup(m, older, backup);
                LoaderImage newer = MenuImage(3, 0);
                InstallWithBackup(m, newer, backup);
                const std::vector<std::uint8_t> installed = m.memory.bytes;

                m.faults.writesSeen = 0;
                m.faults.failNthWrite = failing;
                m.faults.shortTransfers = shortWrite;
                const bool done = RestoreBackup(m.io, backup);
                EXPECT_EQ(done, failing == 3);
                const std::uint8_t* sector0 = m.memory.Sector(0);
                const std::uint8_t* backedUp = backup.data.data() + backup.runs.back().imageOffset;
                const bool oldSectorZero = std::memcmp(sector0, backedUp, 512) == 0;
                const bool newSectorZero = std::memcmp(sector0, installed.data(), 512) == 0;
                const bool sectorZeroFirst = !toOlderMenu;
                if (failing == 3) {
                    EXPECT_TRUE(oldSectorZero);
                } else if ((failing == 1) == sectorZeroFirst) {   // the failing write was sector 0's
                    EXPECT_TRUE(newSectorZero || shortWrite);      // (a short one tears it)
                    if (shortWrite) {   // torn in its first half: the table in the second half is the disk's
                        EXPECT_EQ(std::memcmp(sector0 + 446, installed.data() + 446, 66), 0);
                    }
                } else if (sectorZeroFirst) {
                    EXPECT_TRUE(oldSectorZero);                    // the conventional MBR is back already
                } else {
                    EXPECT_TRUE(newSectorZero);                    // the older menu's sector 0 waits
                }
                if (toOlderMenu && failing == 2 && !shortWrite) {   // sector 0 failed after the whole auxiliary part
                    const std::size_t rest = ImageLength(older.sector0.header.itemCount) - 512;
                    EXPECT_EQ(std::memcmp(m.memory.Sector(100), older.bytes() + 512, rest), 0);
                }
            }
        }
    }
}

TEST(SealImage, EveryStoredImageCarriesTheSealOfWhatWasStored) {
    test::MemoryDisk m(4096);
    ConventionalDisk(m);
    LoaderImage image = MenuImage(4, 0);
    image.sector0.header.auxLba = 1;
    ASSERT_TRUE(InstallImage(m.io, image));
    LoaderImage onDisk{};
    std::memcpy(onDisk.bytes(), m.memory.Sector(0), ImageLength(4));
    EXPECT_NE(onDisk.imageSeal.get(), 0u);
    EXPECT_EQ(onDisk.imageSeal.get(), ImageSeal(onDisk));

    test::TempFile file;
    image.entries[0].partitionNumber = 1;   // a changed configuration gets its own seal
    ASSERT_FALSE(SaveImageFile(file.path(), image).failed());
    const std::vector<std::uint8_t> saved = file.Read();
    ASSERT_EQ(saved.size(), ImageLength(4));
    LoaderImage fromFile{};
    std::memcpy(fromFile.bytes(), saved.data(), saved.size());
    EXPECT_EQ(fromFile.imageSeal.get(), ImageSeal(fromFile));
    EXPECT_NE(fromFile.imageSeal.get(), onDisk.imageSeal.get());
}

}  // namespace
}  // namespace tolvin
