// The tolvin command: the configurator's core for scripts and disk images.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/console.h"
#include "cli/help_pages.h"

int main(int argc, char** argv) {
    using namespace tolvin::cli;
    const std::vector<std::string> words = StartConsole(argc, argv);
    if (words.empty()) {
        std::fputs(CommandList().c_str(), stderr);
        return kExitUsage;
    }
    std::string name = words[0];
    if (name == "--help" || name == "-h") name = "help";
    if (name == "--version") name = "version";
    // The build and the packages make the manual page and the completion
    // script from the option tables with these; they are no user's commands.
    if (argc == 2 && name == "--man-page") return std::fputs(ManPage().c_str(), stdout) >= 0 ? kExitOk : kExitFailure;
    if (argc == 2 && name == "--bash-completion")
        return std::fputs(BashCompletion().c_str(), stdout) >= 0 ? kExitOk : kExitFailure;

    if (const Command* command = FindCommand(name)) {
        int exitCode = kExitOk;
        const auto line = ParseCommandLine(*command, std::vector<std::string>(words.begin() + 1, words.end()), exitCode);
        return line ? command->run(*line) : exitCode;
    }
    PrintError("unknown command '" + name + "'");
    std::fputs(CommandList().c_str(), stderr);
    return kExitUsage;
}
