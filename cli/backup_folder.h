// Where backups go without --backup: the user's state directory
// ($XDG_STATE_HOME/tolvin or ~/.local/state/tolvin; %LOCALAPPDATA%\tolvin on
// Windows), else the current directory.
#pragma once

#include <filesystem>

namespace tolvin::cli {

std::filesystem::path BackupFolder();

}  // namespace tolvin::cli
