// tolvin check DISK: whether sector 0 holds a partition table that the
// loader can be installed in front of.
#include <string>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "disk/disk_check.h"

namespace tolvin::cli {

namespace {

int RunCheck(const CommandLine& line) {
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session); stop != kExitOk) return stop;
    const std::string problem = DiskStateProblem(session);
    if (session.reporter.errors()) return kExitFailure;   // sector 0 could not be read: already said why
    if (!problem.empty()) {
        PrintLine("not usable: " + problem);
        return kExitFailure;
    }
    PrintLine("usable: the first partition starts at LBA " + std::to_string(CheckDiskState(session.io)));
    return kExitOk;
}

const CommandRegistration kCheck{{"check", "DISK", 1, 1, {kSectorSizeOption},
                                  "tell whether sector 0 holds a usable partition table", &RunCheck}};

}  // namespace

}  // namespace tolvin::cli
