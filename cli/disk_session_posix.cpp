#include "cli/disk_session.h"

#include <unistd.h>

namespace tolvin::cli {

bool InputIsTerminal() { return isatty(0) != 0; }

}  // namespace tolvin::cli
