#include "cli/disk_session.h"

#include <io.h>

namespace tolvin::cli {

// A device path: \\.\PhysicalDrive0, or the same with forward slashes.
bool IsBlockDevice(const std::string& path) { return path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0; }

bool InputIsTerminal() { return _isatty(0) != 0; }

}  // namespace tolvin::cli
