// tolvin disks: the disks of this machine, one line each with bus, model,
// size and mount points. Listing only reads.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/command.h"
#ifdef _WIN32
#include "cli/disk_session.h"
#include "disk/physical_drives.h"
#else
#include "disk/sysfs_disks.h"
#endif

namespace tolvin::cli {

namespace {

int RunDisks(const std::vector<std::string>& args) {
    if (!args.empty()) {
        PrintError("usage: tolvin disks");
        return kExitUsage;
    }
#ifdef _WIN32
    TerminalReporter reporter{false};
    for (const auto& disk : ListPhysicalDrives(reporter, Language::English))
        std::printf("%-20s %s\n", disk.devicePath.c_str(), disk.line.c_str());
    return kExitOk;
#else
    std::ifstream mountsFile("/proc/self/mounts");
    std::stringstream mounts;
    mounts << mountsFile.rdbuf();
    for (const auto& disk : ListSysfsDisks("/sys", mounts.str()))
        std::printf("%-14s %s\n", disk.devicePath.c_str(), disk.line.c_str());
    return kExitOk;
#endif
}

const CommandRegistration kDisks{{"disks", "disks", "list the disks: bus, model, size and mount points", &RunDisks}};

}  // namespace

}  // namespace tolvin::cli
