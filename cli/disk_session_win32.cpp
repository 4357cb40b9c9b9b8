#include "cli/disk_session.h"

#include <io.h>

namespace tolvin::cli {

bool InputIsTerminal() { return _isatty(0) != 0; }

}  // namespace tolvin::cli
