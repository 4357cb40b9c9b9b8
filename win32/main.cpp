// TOLVIN.exe: start-up. Arguments are disk image files, listed after the
// physical drives.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "disk/wide_path_win32.h"
#include "win32/main_window.h"
#include "win32/resource_ids.h"
#include "win32/shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace tolvin::win32;
    InitCommonControls();
    TheProcess().instance = GetModuleHandleA(nullptr);
    TheProcess().heap = GetProcessHeap();
    PreloadTexts();
    // The names as the system has them (any character), in UTF-8 for the core.
    std::vector<std::string> imageFiles;
    int count = 0;
    if (LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) imageFiles.push_back(tolvin::Utf8FromWide(words[i]));
        LocalFree(words);
    }
    MainWindow mainWindow(std::move(imageFiles));
    if (mainWindow.Run(TheProcess().instance, IDD_MAIN, nullptr) == -1) ShowSystemError(GetLastError(), nullptr);
    ExitProcess(0);
}
