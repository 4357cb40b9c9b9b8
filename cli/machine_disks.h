// The disks of this machine as the disks command lists them: the block
// devices under /sys, or Windows' physical drives.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvin::cli {

struct MachineDisk {
    std::string devicePath;   // "/dev/sda", "\\.\PhysicalDrive0"
    std::string line;         // the disk list's line
};

std::vector<MachineDisk> ListMachineDisks();

// The column the device paths are padded to, so that the lines start under one another.
extern const std::size_t kDevicePathWidth;

}  // namespace tolvin::cli
