// tolvin disks: the disks of this machine, one line each with bus, model,
// size and mount points. Listing only reads.
#include "cli/command.h"
#include "cli/machine_disks.h"

namespace tolvin::cli {

namespace {

std::string PaddedTo(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

int RunDisks(const CommandLine&) {
    for (const MachineDisk& disk : ListMachineDisks())
        PrintLine(PaddedTo(disk.devicePath, kDevicePathWidth) + " " + disk.line);
    return kExitOk;
}

const CommandRegistration kDisks{
    {"disks", "", 0, 0, {}, "list the disks: bus, model, size and mount points", &RunDisks}};

}  // namespace

}  // namespace tolvin::cli
