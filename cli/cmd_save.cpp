// tolvin save DISK OUT.bin: the chain-loadable file of the disk's
// configuration (or of --config), with the disk's partition table in its
// sector 0. Nothing is written to the disk.
#include <memory>

#include "cli/command.h"
#include "cli/config_source.h"
#include "cli/disk_session.h"

namespace tolvin::cli {

namespace {

int RunSave(const CommandLine& line) {
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session); stop != kExitOk) return stop;
    auto config = std::make_unique<ConfigSession>();
    if (const int stop = BuildConfig(line, session, ConfigBase::Disk, *config); stop != kExitOk) return stop;
    return SaveSessionImage(*config, session.io, line.operands[1]) ? kExitOk : kExitFailure;
}

const CommandRegistration kSave{
    {"save", "DISK OUT.bin", 2, 2, {kConfigOption, kSectorSizeOption},
     "save the disk's configuration (or that of --config) as a file another boot loader can chain-load",
     &RunSave}};

}  // namespace

}  // namespace tolvin::cli
