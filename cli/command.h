// Sub-commands of the tolvin command. Each lives in its own cli/cmd_*.cpp and
// registers itself with a static CommandRegistration, so adding a command
// touches no other file.
#pragma once

#include <string>
#include <vector>

namespace tolvin::cli {

// Runs a command with its arguments (the words after the command name);
// returns the process exit code.
using CommandFunction = int (*)(const std::vector<std::string>& args);

struct Command {
    const char* name;
    const char* usage;     // "info FILE|DEVICE"
    const char* summary;   // one line for the help text
    CommandFunction run;
};

struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

const std::vector<Command>& Commands();

// Exit codes shared by all commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // the operation failed (bad input, disk error)
inline constexpr int kExitUsage = 2;     // the command line was wrong

// Prints "tolvin: <text>" to stderr.
void PrintError(const std::string& text);

}  // namespace tolvin::cli
