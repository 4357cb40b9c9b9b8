// tolvin help [COMMAND]: the commands with their usage lines, or the options
// of one command.
#include <cstdio>

#include "cli/command.h"

namespace tolvin::cli {

namespace {

int RunHelp(const CommandLine& line) {
    if (line.operands.empty()) {
        std::fputs(CommandList().c_str(), stdout);
        return kExitOk;
    }
    const Command* command = FindCommand(line.operands[0]);
    if (!command) {
        PrintError("unknown command '" + line.operands[0] + "'");
        std::fputs(CommandList().c_str(), stderr);
        return kExitUsage;
    }
    std::fputs(CommandHelp(*command).c_str(), stdout);
    return kExitOk;
}

const CommandRegistration kHelp{{"help", "COMMAND", 0, 1, {}, "list the commands, or tell one command's options",
                                 &RunHelp}};

}  // namespace

}  // namespace tolvin::cli
