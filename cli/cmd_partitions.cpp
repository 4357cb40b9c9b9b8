// tolvin partitions DISK: the partition list as the configuration dialog
// shows it, one line per partition.
#include <cstdio>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "partitions/partition_list.h"

namespace tolvin::cli {

namespace {

constexpr const char* kUsage = "partitions [--sector-size N] DISK";

int RunPartitions(const std::vector<std::string>& args) {
    DiskSession session;
    if (const int stop = OpenDiskSession(args, false, kUsage, session); stop != kExitOk) return stop;
    for (const auto& line : ListPartitions(session.io)) std::printf("%s\n", line.c_str());
    return session.reporter.errors() ? kExitFailure : kExitOk;
}

const CommandRegistration kPartitions{
    {"partitions", kUsage, "list the partitions: number, file system, size and label", &RunPartitions}};

}  // namespace

}  // namespace tolvin::cli
