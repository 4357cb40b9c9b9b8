#include "cli/disk_session.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tolvin::cli {

bool IsBlockDevice(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

bool InputIsTerminal() { return isatty(0) != 0; }

}  // namespace tolvin::cli
