#include "cli/machine_disks.h"

#include "cli/disk_session.h"
#include "disk/physical_drives.h"

namespace tolvin::cli {

const std::size_t kDevicePathWidth = 20;

std::vector<MachineDisk> ListMachineDisks() {
    TerminalReporter reporter{false};
    std::vector<MachineDisk> disks;
    for (const auto& disk : ListPhysicalDrives(reporter, Language::English)) disks.push_back({disk.devicePath, disk.line});
    return disks;
}

}  // namespace tolvin::cli
