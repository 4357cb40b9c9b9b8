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
    // Image files are written without a question; block devices ask unless --yes.
    if (!IsBlockDevice(line.operands[0])) session.reporter = TerminalReporter(TerminalReporter::Answer::ImageFile);
    if (RebuildMbr(session.io)) return kExitOk;
    if (session.reporter.refusals()) PrintError("nothing was written");
    return kExitFailure;
}

const CommandRegistration kRebuildMbr{
    {"rebuild-mbr", "DISK", 1, 1, {kYesOption, kSectorSizeOption},
     "write the conventional MBR program, keeping the partition table (asks first for a block device)", &RunRebuildMbr}};

}  // namespace

}  // namespace tolvin::cli
