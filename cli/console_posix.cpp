#include "cli/console.h"

namespace tolvin::cli {

// The terminal takes the bytes as they are, and the words come as the shell gave them.
std::vector<std::string> StartConsole(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

}  // namespace tolvin::cli
