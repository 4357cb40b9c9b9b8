// tolvin rebuild-mbr DISK: puts the conventional MBR program back into
// sector 0, keeping the disk signature and the partition table.
#include "cli/command.h"
#include "cli/disk_session.h"
#include "disk/disk_check.h"

namespace tolvin::cli {

namespace {

constexpr const char* kUsage = "rebuild-mbr [--yes] [--sector-size N] DISK";

int RunRebuildMbr(const std::vector<std::string>& args) {
    DiskArgs parsed;
    if (!ParseDiskArgs(args, true, kUsage, parsed)) return kExitUsage;
    TerminalReporter reporter(parsed.yes);
    TargetDisk disk;
    DiskIo io{disk, reporter};
    if (!SelectTargetDisk(io, parsed.path, parsed.sectorSize)) return kExitFailure;
    return RebuildMbr(io) ? kExitOk : kExitFailure;
}

const CommandRegistration kRebuildMbr{
    {"rebuild-mbr", kUsage, "write the conventional MBR program, keeping the partition table (asks first)",
     &RunRebuildMbr}};

}  // namespace

}  // namespace tolvin::cli
