#include "cli/machine_disks.h"

#include <fstream>
#include <sstream>

#include "disk/sysfs_disks.h"

namespace tolvin::cli {

const std::size_t kDevicePathWidth = 14;

std::vector<MachineDisk> ListMachineDisks() {
    std::ifstream mountsFile("/proc/self/mounts");
    std::stringstream mounts;
    mounts << mountsFile.rdbuf();
    std::vector<MachineDisk> disks;
    for (const auto& disk : ListSysfsDisks("/sys", mounts.str())) disks.push_back({disk.devicePath, disk.line});
    return disks;
}

}  // namespace tolvin::cli
