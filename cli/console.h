// The command's start on the system it runs on: the console set up for the
// UTF-8 the command writes, and the words of its command line in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace tolvin::cli {

// The command line's words after the program name.
std::vector<std::string> StartConsole(int argc, char** argv);

}  // namespace tolvin::cli
