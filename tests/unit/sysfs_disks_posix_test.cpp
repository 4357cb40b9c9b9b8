#include "disk/sysfs_disks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

namespace fs = std::filesystem;

// A small sysfs tree: block/<name> links into devices/, as the kernel lays it out.
class FakeSysfs {
public:
    FakeSysfs() : root_(fs::path(temp_.path()).replace_extension(".sys")) { fs::create_directories(root_ / "block"); }
    ~FakeSysfs() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Adds a disk whose device sits at devicePath (under devices/); device
    // files are written when given (nullptr: none).
    fs::path AddDisk(const std::string& name, const std::string& devicePath, std::uint64_t size512,
                     const char* vendor, const char* model, const char* type = nullptr,
                     std::uint32_t logicalBlock = 512, bool hasDevice = true) {
        const fs::path dir = root_ / "devices" / devicePath / "block" / name;
        fs::create_directories(dir / "queue");
        Write(dir / "size", std::to_string(size512));
        Write(dir / "queue" / "logical_block_size", std::to_string(logicalBlock));
        if (hasDevice) {
            const fs::path device = root_ / "devices" / devicePath / "device";
            fs::create_directories(device);
            if (vendor) Write(device / "vendor", vendor);
            if (model) Write(device / "model", model);
            if (type) Write(device / "type", type);
            fs::create_directory_symlink(device, dir / "device");
        }
        fs::create_directory_symlink(dir, root_ / "block" / name);
        return dir;
    }
    void AddPartition(const fs::path& diskDir, const std::string& name) {
        fs::create_directories(diskDir / name);
        Write(diskDir / name / "partition", "1");
    }
    const fs::path& root() const { return root_; }

private:
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text << "\n"; }
    test::TempFile temp_;
    fs::path root_;
};

TEST(SysfsDisks, OneLinePerDiskWithBusModelSizeAndMountPoints) {
    FakeSysfs sys;
    const auto sda = sys.AddDisk("sda", "pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0", 976773168,
                                 "ATA     ", "Samsung SSD 860 ");
    sys.AddPartition(sda, "sda1");
    sys.AddPartition(sda, "sda2");
    sys.AddDisk("sdb", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", 30310400, "SanDisk ",
                "Ultra           ");
    sys.AddDisk("nvme0n1", "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0", 1000215216, nullptr,
                "WDC PC SN730   ", nullptr, 4096);
    sys.AddDisk("sr0", "pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0", 2097152, "QEMU    ",
                "QEMU DVD-ROM    ", "5");
    sys.AddDisk("sdc", "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0", 0, "Generic ",
                "Card Reader     ");
    sys.AddDisk("loop0", "virtual", 204800, nullptr, nullptr, nullptr, 512, false);
    const std::string mounts =
        "/dev/sda2 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sda1 /boot/efi vfat rw 0 0\n"
        "/dev/sdb /media/my\\040stick vfat rw 0 0\n"
        "/dev/loop0 /snap/core squashfs ro 0 0\n";

    const auto disks = ListSysfsDisks(sys.root(), mounts);
    ASSERT_EQ(disks.size(), 3u);
    EXPECT_EQ(disks[0].devicePath, "/dev/nvme0n1");
    EXPECT_EQ(disks[0].line, "Unknown: WDC PC SN730 (476.9 GB)");
    EXPECT_EQ(disks[0].bytesPerSector, 4096u);
    EXPECT_EQ(disks[0].sectors, 1000215216ull / 8);
    EXPECT_EQ(disks[1].line, "ATA: Samsung SSD 860 (465.8 GB, / /boot/efi)");
    EXPECT_EQ(disks[2].line, "USB: SanDisk Ultra (14.5 GB, /media/my stick)");
}

TEST(SysfsDisks, MissingTreeGivesNoDisks) {
    EXPECT_TRUE(ListSysfsDisks(fs::path(test::TempFile().path()) / "none", "").empty());
}

}  // namespace
}  // namespace tolvin
