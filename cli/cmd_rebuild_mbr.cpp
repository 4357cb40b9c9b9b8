// tolvin rebuild-mbr DISK: puts the conventional MBR program back into
// sector 0, keeping the disk signature and the partition table.
#include "cli/command.h"
#include "cli/disk_session.h"
#include "disk/disk_check.h"

namespace tolvin::cli {

namespace {

int RunRebuildMbr(const CommandLine& line) {
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session); stop != kExitOk) return stop;
    return RebuildMbr(session.io) ? kExitOk : kExitFailure;
}

const CommandRegistration kRebuildMbr{
    {"rebuild-mbr", "DISK", 1, 1, {kYesOption, kSectorSizeOption},
     "write the conventional MBR program, keeping the partition table (asks first)", &RunRebuildMbr}};

}  // namespace

}  // namespace tolvin::cli
