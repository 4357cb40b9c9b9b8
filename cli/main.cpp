// The tolvin command: the configurator's core for scripts and disk images.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/help_pages.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);   // the command writes UTF-8 (labels, texts); a console shows it as such
#endif
    using namespace tolvin::cli;
    if (argc < 2) {
        std::fputs(CommandList().c_str(), stderr);
        return kExitUsage;
    }
    std::string name = argv[1];
    if (name == "--help" || name == "-h") name = "help";
    if (name == "--version") name = "version";
    // The build and the packages make the manual page and the completion
    // script from the option tables with these; they are no user's commands.
    if (argc == 2 && name == "--man-page") return std::fputs(ManPage().c_str(), stdout) >= 0 ? kExitOk : kExitFailure;
    if (argc == 2 && name == "--bash-completion")
        return std::fputs(BashCompletion().c_str(), stdout) >= 0 ? kExitOk : kExitFailure;

    if (const Command* command = FindCommand(name)) {
        int exitCode = kExitOk;
        const auto line = ParseCommandLine(*command, std::vector<std::string>(argv + 2, argv + argc), exitCode);
        return line ? command->run(*line) : exitCode;
    }
    PrintError("unknown command '" + name + "'");
    std::fputs(CommandList().c_str(), stderr);
    return kExitUsage;
}
