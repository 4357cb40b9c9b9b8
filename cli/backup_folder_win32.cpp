#include "cli/backup_folder.h"

#include <cstdlib>

namespace tolvin::cli {

std::filesystem::path BackupFolder() {
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) return std::filesystem::path(local) / "tolvin";
    return std::filesystem::current_path();
}

}  // namespace tolvin::cli
