// The tolvin command: the configurator's core for scripts and disk images.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/help_pages.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "disk/wide_path_win32.h"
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
    std::vector<std::string> words(argv + 1, argv + argc);
#ifdef _WIN32
    // File names and texts as the system has them (any character), in UTF-8 like every text of the core.
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        if (count == argc) {
            for (int i = 1; i < count; ++i) words[static_cast<std::size_t>(i - 1)] = tolvin::Utf8FromWide(wide[i]);
        }
        LocalFree(wide);
    }
#endif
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
