#include "cli/backup_folder.h"

#include <cstdlib>

namespace tolvin::cli {

std::filesystem::path BackupFolder() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state && std::filesystem::path(state).is_absolute())
        return std::filesystem::path(state) / "tolvin";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "tolvin";
    return std::filesystem::current_path();
}

}  // namespace tolvin::cli
