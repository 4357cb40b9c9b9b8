// Sub-commands of the tolvin command. Each lives in its own cli/cmd_*.cpp and
// registers itself with a static CommandRegistration, so adding a command
// touches no other file.
//
// A command declares its operands and a table of options; one parser
// (cli/command_line.cpp) reads every command line, answers --help, and ends a
// wrong one with its usage and exit code 2 before the command runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvin::cli {

// Exit codes shared by all commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // the operation failed (bad input, disk error)
inline constexpr int kExitUsage = 2;     // the command line was wrong

struct OptionSpec {
    const char* name;                  // "--sector-size"
    const char* valueName = nullptr;   // "N"; null for a flag
    const char* help = "";
    const char* shortName = nullptr;   // "-o"
    // Checks a value as the command line gives it; null takes any value.
    bool (*accepts)(const std::string& value) = nullptr;
    const char* allowed = "";          // said when accepts refuses a value
    const char* excludes = nullptr;    // an option that may not be given with this one
};

// Options that several commands share.
extern const OptionSpec kSectorSizeOption;   // --sector-size N
extern const OptionSpec kYesOption;          // --yes
extern const OptionSpec kCodepageOption;     // --codepage N

// A parsed command line: the operands in order and the options that were given.
class CommandLine {
public:
    std::vector<std::string> operands;

    bool Has(std::string_view option) const;
    // The value of a value option, or nothing when it was not given.
    std::optional<std::string> Value(std::string_view option) const;
    // Every value of an option that may be given more than once, in order.
    std::vector<std::string> Values(std::string_view option) const;
    // --sector-size as a number; 0 when not given (image files: 512).
    std::uint32_t SectorSize() const;

    void Set(std::string option, std::string value);

private:
    std::vector<std::pair<std::string, std::string>> given_;
};

struct Command {
    const char* name;
    const char* operands;   // "DISK OUT.png", as the usage line shows them
    unsigned minOperands;
    unsigned maxOperands;
    std::vector<OptionSpec> options;
    const char* summary;    // one line for the help texts
    int (*run)(const CommandLine& line);
};

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

const std::vector<Command>& Commands();

// The commands sorted by name.
std::vector<const Command*> SortedCommands();
// The command of that name, or null.
const Command* FindCommand(std::string_view name);

// "tolvin partitions [--sector-size N] DISK"; operands that may be left out
// in brackets.
std::string UsageLine(const Command& command);
// Every command's usage line and summary: what "tolvin help" prints.
std::string CommandList();
// The usage line, the summary and every option with its help.
std::string CommandHelp(const Command& command);

// Parses the words after the command's name. Returns nothing when the
// command should not run, with exitCode set: kExitOk after printing the help
// (--help, -h), kExitUsage after printing what was wrong and the usage line.
std::optional<CommandLine> ParseCommandLine(const Command& command, const std::vector<std::string>& words,
                                            int& exitCode);

// Prints "tolvin: <text>" to stderr, with control characters and bytes that
// are no UTF-8 escaped.
void PrintError(const std::string& text);
// Prints the text and a line feed to stdout, escaped the same way.
void PrintLine(const std::string& text);

}  // namespace tolvin::cli
