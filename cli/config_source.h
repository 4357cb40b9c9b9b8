// The configuration that install and save write, from where the command line
// says: a JSON configuration (--config), a saved image file (--from), or else
// the disk's own configuration or the defaults of a first install.
#pragma once

#include "cli/command.h"
#include "cli/disk_session.h"
#include "config/config_session.h"

namespace tolvin::cli {

extern const OptionSpec kConfigOption;   // --config menu.json

enum class ConfigBase {
    Defaults,   // what a first install writes: one entry per partition
    Disk,       // the configuration installed on the disk (the defaults when it holds none)
};

// Fills the session's image for the opened disk and stores the disk's
// geometry into its settings (a JSON configuration keeps the heads and
// sectorsPerTrack it gives). Returns kExitOk, or kExitFailure after saying
// why (a file that cannot be read, a configuration that is refused, a disk
// sector that could not be read on the way).
int BuildConfig(const CommandLine& line, DiskSession& disk, ConfigBase base, ConfigSession& session);

}  // namespace tolvin::cli
