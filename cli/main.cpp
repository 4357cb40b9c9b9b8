// The tolvin command: the configurator's core for scripts and disk images.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "disk/wide_path_win32.h"
#endif

namespace {

void PrintHelp(std::FILE* out) {
    std::vector<const tolvin::cli::Command*> commands;
    for (const auto& c : tolvin::cli::Commands()) commands.push_back(&c);
    std::sort(commands.begin(), commands.end(), [](const auto* a, const auto* b) { return std::string(a->name) < b->name; });
    std::fprintf(out, "usage: tolvin COMMAND [OPTIONS] [ARGS]   (tolvin COMMAND --help tells more)\n\ncommands:\n");
    for (const auto* c : commands) std::fprintf(out, "  %-12s %s\n", c->name, c->summary);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);   // the command writes UTF-8 (labels, texts); a console shows it as such
#endif
    if (argc < 2) {
        PrintHelp(stderr);
        return tolvin::cli::kExitUsage;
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
    const std::string name = words[0];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintHelp(stdout);
        return tolvin::cli::kExitOk;
    }
    for (const auto& command : tolvin::cli::Commands()) {
        if (name != command.name) continue;
        int exitCode = tolvin::cli::kExitOk;
        const auto line = tolvin::cli::ParseCommandLine(command, std::vector<std::string>(words.begin() + 1, words.end()), exitCode);
        return line ? command.run(*line) : exitCode;
    }
    tolvin::cli::PrintError("unknown command '" + name + "'");
    PrintHelp(stderr);
    return tolvin::cli::kExitUsage;
}
