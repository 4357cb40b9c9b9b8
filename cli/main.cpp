// The tolvin command: the configurator's core for scripts and disk images.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"

namespace tolvin::cli {

namespace {
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
}  // namespace

CommandRegistration::CommandRegistration(const Command& command) { Registry().push_back(command); }

const std::vector<Command>& Commands() { return Registry(); }

void PrintError(const std::string& text) { std::fprintf(stderr, "tolvin: %s\n", text.c_str()); }

}  // namespace tolvin::cli

namespace {

void PrintHelp(std::FILE* out) {
    std::vector<tolvin::cli::Command> commands = tolvin::cli::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::string(a.name) < b.name; });
    std::fprintf(out, "usage: tolvin COMMAND [ARGS]\n\ncommands:\n");
    for (const auto& c : commands) std::fprintf(out, "  %-34s %s\n", c.usage, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintHelp(stderr);
        return tolvin::cli::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintHelp(stdout);
        return tolvin::cli::kExitOk;
    }
    for (const auto& command : tolvin::cli::Commands()) {
        if (name == command.name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    tolvin::cli::PrintError("unknown command '" + name + "'");
    PrintHelp(stderr);
    return tolvin::cli::kExitUsage;
}
