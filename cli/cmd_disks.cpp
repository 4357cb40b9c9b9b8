// tolvin disks: the disks of this machine, one line each with bus, model,
// size and mount points. Listing only reads.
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

std::string PaddedTo(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

int RunDisks(const CommandLine&) {
#ifdef _WIN32
    TerminalReporter reporter{false};
    for (const auto& disk : ListPhysicalDrives(reporter, Language::English))
        PrintLine(PaddedTo(disk.devicePath, 20) + " " + disk.line);
    return kExitOk;
#else
    std::ifstream mountsFile("/proc/self/mounts");
    std::stringstream mounts;
    mounts << mountsFile.rdbuf();
    for (const auto& disk : ListSysfsDisks("/sys", mounts.str()))
        PrintLine(PaddedTo(disk.devicePath, 14) + " " + disk.line);
    return kExitOk;
#endif
}

const CommandRegistration kDisks{
    {"disks", "", 0, 0, {}, "list the disks: bus, model, size and mount points", &RunDisks}};

}  // namespace

}  // namespace tolvin::cli
