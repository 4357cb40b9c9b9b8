// tolvin partitions DISK: the partition list as the configuration dialog
// shows it, one line per partition.
#include "cli/command.h"
#include "cli/disk_session.h"
#include "partitions/partition_list.h"

namespace tolvin::cli {

namespace {

int RunPartitions(const CommandLine& line) {
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session); stop != kExitOk) return stop;
    for (const auto& text : ListPartitions(session.io)) PrintLine(text);
    return session.reporter.errors() ? kExitFailure : kExitOk;
}

const CommandRegistration kPartitions{{"partitions", "DISK", 1, 1, {kSectorSizeOption},
                                       "list the partitions: number, file system, size and label", &RunPartitions}};

}  // namespace

}  // namespace tolvin::cli
