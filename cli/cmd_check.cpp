// tolvin check DISK: whether sector 0 holds a partition table that the
// loader can be installed in front of.
#include <cstdio>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "disk/disk_check.h"

namespace tolvin::cli {

namespace {

constexpr const char* kUsage = "check [--sector-size N] DISK";

int RunCheck(const std::vector<std::string>& args) {
    DiskSession session;
    if (const int stop = OpenDiskSession(args, false, kUsage, session); stop != kExitOk) return stop;
    const std::uint32_t state = CheckDiskState(session.io);
    if (DiskStateUsable(state)) {
        std::printf("usable: the first partition starts at LBA %u\n", static_cast<unsigned>(state));
        return kExitOk;
    }
    if (session.reporter.errors()) return kExitFailure;   // sector 0 could not be read: already said why
    if (state == kDiskStateInvalidTable)
        std::printf("not usable: a boot indicator of the partition table is neither 0x00 nor 0x80\n");
    else
        std::printf("not usable: no partition table entry has a start LBA\n");
    return kExitFailure;
}

const CommandRegistration kCheck{
    {"check", kUsage, "tell whether sector 0 holds a usable partition table", &RunCheck}};

}  // namespace

}  // namespace tolvin::cli
