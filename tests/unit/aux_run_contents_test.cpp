// What an install would overwrite after sector 0, found in real bytes of
// other boot loaders (GRUB 2's core image from grub-pc-bin, SYSLINUX's boot
// sector and ldlinux.sys as its installer writes them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "boot/blobs.h"
#include "common/le_bytes.h"
#include "config/aux_run_contents.h"
#include "config/image_install.h"
#include "tests/support/partitioned_disk.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

#ifndef _WIN32

namespace tolvin {
namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SYSLINUX installed on a small FAT volume: its boot sector and ldlinux.sys.
struct SyslinuxBytes {
    std::vector<std::uint8_t> bootSector, loader;
    SyslinuxBytes() {
        test::TempFile volume("tolvin-syslinux"), loaderFile("tolvin-ldlinux");
        const std::string make = "mkfs.fat -C " + test::Quote(volume.path()) + " 2048 >/dev/null && syslinux --install " +
                                 test::Quote(volume.path()) + " && MTOOLS_SKIP_CHECK=1 mcopy -o -i " +
                                 test::Quote(volume.path()) + " ::ldlinux.sys " + test::Quote(loaderFile.path());
        if (std::system(make.c_str()) != 0) return;
        const auto all = volume.Read();
        bootSector.assign(all.begin(), all.begin() + 512);
        loader = loaderFile.Read();
    }
};

constexpr char kGrubFolder[] = "/usr/lib/grub/i386-pc/";

// GRUB 2's core image as grub-install embeds it at lba: diskboot.img with its
// block list naming the rest, then the rest (here: non-zero filler).
void PutGrubCore(test::MemoryDisk& m, std::uint64_t lba, std::uint16_t sectors) {
    const auto diskboot = FileBytes(std::string(kGrubFolder) + "diskboot.img");
    ASSERT_EQ(diskboot.size(), 512u);
    std::copy(diskboot.begin(), diskboot.end(), m.memory.Sector(lba));
    PutLe64(m.memory.Sector(lba) + 512 - 12, lba + 1);
    PutLe16(m.memory.Sector(lba) + 512 - 4, static_cast<std::uint16_t>(sectors - 1));
    for (std::uint64_t s = lba + 1; s < lba + sectors; ++s) std::fill_n(m.memory.Sector(s), 512, 0x5D);
}

LoaderImage ImageWithAuxAt(std::uint64_t auxLba) {
    LoaderImage image;
    LayOutShippedImage(image);
    image.sector0.header.auxLba = auxLba;
    image.sector0.header.itemCount = 3;
    return image;
}

std::vector<ForeignSectors> Find(test::MemoryDisk& m, std::uint64_t auxLba) {
    LoaderImage image = ImageWithAuxAt(auxLba);
    InstallPlan plan;
    std::vector<std::uint8_t> sector0(m.memory.Sector(0), m.memory.Sector(0) + 512);
    EXPECT_FALSE(PlanInstall(m.disk, image.sector0.header, OccupiedExtents(m.io, sector0.data()), plan).failed());
    std::vector<ForeignSectors> found;
    EXPECT_TRUE(FindForeignSectors(m.io, plan, sector0.data(), found));
    return found;
}

TEST(ForeignSectors, NamesWhatAnInstallWouldOverwrite) {
    const SyslinuxBytes syslinux;
    ASSERT_FALSE(syslinux.bootSector.empty()) << "mkfs.fat, syslinux and mcopy are needed";
    ASSERT_GT(syslinux.loader.size(), 21u * 512);
    struct Case {
        const char* name;
        std::uint64_t auxLba;
        std::function<void(test::MemoryDisk&)> prepare;
        std::vector<ForeignSectors> expected;
    } cases[] = {
        {"zeros", 1, [](test::MemoryDisk&) {}, {}},
        {"GRUB's core image in the gap", 1, [](test::MemoryDisk& m) { PutGrubCore(m, 1, 60); },
         {{1, 21, kTextForeignGrubCore}}},
        {"the middle of GRUB's core image, found from its boot.img in sector 0", 30,
         [](test::MemoryDisk& m) {
             const auto boot = FileBytes(std::string(kGrubFolder) + "boot.img");
             std::copy(boot.begin(), boot.begin() + 440, m.memory.Sector(0));
             PutLe64(m.memory.Sector(0) + 0x5C, 1);
             PutGrubCore(m, 1, 60);
         },
         {{30, 21, kTextForeignGrubCore}}},
        {"SYSLINUX", 1,
         [&](test::MemoryDisk& m) {
             std::copy(syslinux.bootSector.begin(), syslinux.bootSector.end(), m.memory.Sector(1));
             std::copy(syslinux.loader.begin(), syslinux.loader.begin() + 30 * 512, m.memory.Sector(2));
         },
         {{1, 1, kTextForeignSyslinuxBoot}, {2, 20, kTextForeignSyslinuxLoader}}},
        {"data at two places", 1,
         [](test::MemoryDisk& m) {
             std::fill_n(m.memory.Sector(5), 3 * 512, 0xE7);
             m.memory.Sector(12)[7] = 1;
         },
         {{5, 3, kTextForeignData}, {12, 1, kTextForeignData}}},
        {"this loader, started by sector 0", 1,
         [](test::MemoryDisk& m) {
             LoaderImage old = ImageWithAuxAt(1);
             ASSERT_TRUE(InstallImage(m.io, old));
         },
         {}},
        {"this loader, no longer started by sector 0", 1,
         [](test::MemoryDisk& m) {
             LoaderImage old = ImageWithAuxAt(1);
             ASSERT_TRUE(InstallImage(m.io, old));
             const auto mbr = ConventionalMbrBlob();
             std::copy(mbr.begin(), mbr.begin() + 440, m.memory.Sector(0));
         },
         {{1, 19, kTextForeignOwnImage}}},   // its last item records are zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryDisk m(test::kPartitionedDiskSectors);
        const auto disk = test::PartitionedDisk();
        std::copy(disk.begin(), disk.begin() + 512, m.memory.Sector(0));
        c.prepare(m);
        EXPECT_EQ(Find(m, c.auxLba), c.expected);
    }
}

// Another boot loader in the gap: a warning with a backup; refused without
// one unless --force.
TEST(ForeignSectors, InstallWithoutBackupNeedsForce) {
    test::TempFile disk;
    auto bytes = test::PartitionedDisk();
    const auto diskboot = FileBytes(std::string(kGrubFolder) + "diskboot.img");
    std::copy(diskboot.begin(), diskboot.end(), bytes.begin() + 512);
    disk.Write(bytes);

    const auto refused = test::RunCli({"install", disk.path(), "--no-backup"});
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("warning: LBA 1..1 holds GRUB 2's core image"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("give --force"), std::string::npos) << refused.output;
    EXPECT_EQ(disk.Read(), bytes);

    const auto forced = test::RunCli({"install", disk.path(), "--no-backup", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_NE(forced.output.find("GRUB 2's core image"), std::string::npos) << forced.output;
    EXPECT_NE(disk.Read(), bytes);
}

// The dialog keeps no backup: it asks, naming what is there in the user's
// language, and writes nothing unless the answer is yes.
TEST(ForeignSectors, TheDialogsWriteAsksFirst) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        test::MemoryDisk m(test::kPartitionedDiskSectors, 512, yes);
        m.io.language = Language::SimplifiedChinese;
        const auto disk = test::PartitionedDisk();
        std::copy(disk.begin(), disk.begin() + 512, m.memory.Sector(0));
        PutGrubCore(m, 1, 4);
        const auto before = m.memory.bytes;
        LoaderImage image = ImageWithAuxAt(1);
        EXPECT_EQ(InstallImage(m.io, image, nullptr, true), yes);
        ASSERT_EQ(m.reporter.questions.size(), 1u);
        EXPECT_NE(m.reporter.questions[0].find("LBA 1..4: GRUB 2 的核心映像"), std::string::npos) << m.reporter.questions[0];
        EXPECT_EQ(m.memory.bytes == before, !yes);
    }
}

}  // namespace
}  // namespace tolvin

#endif
