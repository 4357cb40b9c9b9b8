// The manual page and the bash completion script of the tolvin command, made
// from the commands' option tables, so that neither keeps a copy of an option.
#pragma once

#include <string>

namespace tolvin::cli {

// tolvin(8) in man(7) roff: every command with its usage line, summary and
// options, the exit codes.
std::string ManPage();

// A bash script that completes the command names, each command's options and
// file names (operands and options that take a FILE).
std::string BashCompletion();

}  // namespace tolvin::cli
