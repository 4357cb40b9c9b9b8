// The disks of a Linux system as sysfs describes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvin {

struct ListedDisk {
    std::string name;            // kernel name, "sda"
    std::string devicePath;      // "/dev/sda"
    std::uint64_t sectors = 0;   // in units of bytesPerSector
    std::uint32_t bytesPerSector = 512;
    std::uint32_t busType = 0;   // numbered as BusTypeName expects
    std::string model;
    std::vector<std::string> mountPoints;   // of the disk and its partitions, sorted
    std::string line;            // the disk list's line
};

// The disks under sysRoot/block that stand for a device (loop, RAM and
// mapper devices have none), that hold a medium and that are not optical
// drives, in the order of their names. mounts is the text of a mounts table
// (/proc/self/mounts): the mount points of the disk and of its partitions
// are shown on its line.
std::vector<ListedDisk> ListSysfsDisks(const std::filesystem::path& sysRoot, const std::string& mounts);

}  // namespace tolvin
