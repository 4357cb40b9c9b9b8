// tolvin disks: the disks of this machine, one line each with bus, model,
// size and mount points. Listing only reads.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/command.h"
#ifndef _WIN32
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
    PrintError("listing the physical drives of Windows is not available in this build");
    return kExitFailure;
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
