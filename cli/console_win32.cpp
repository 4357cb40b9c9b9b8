#include "cli/console.h"

#include <windows.h>
#include <shellapi.h>

#include "disk/wide_path_win32.h"

namespace tolvin::cli {

std::vector<std::string> StartConsole(int argc, char** argv) {
    SetConsoleOutputCP(CP_UTF8);   // the command writes UTF-8 (labels, texts); a console shows it as such
    std::vector<std::string> words(argv + 1, argv + argc);
    // File names and texts as the system has them (any character), in UTF-8 like every text of the core.
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        if (count == argc) {
            for (int i = 1; i < count; ++i) words[static_cast<std::size_t>(i - 1)] = Utf8FromWide(wide[i]);
        }
        LocalFree(wide);
    }
    return words;
}

}  // namespace tolvin::cli
