#include "cli/backup_folder.h"

#include <cstdlib>

namespace tolvin::cli {

std::filesystem::path BackupFolder() {
    // The wide environment: the folder's name may lie outside the ANSI code page.
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local) return std::filesystem::path(local) / "tolvin";
    return std::filesystem::current_path();
}

}  // namespace tolvin::cli
