// TOLVIN.exe: start-up. Arguments are disk image files, listed after the
// physical drives.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "win32/main_window.h"
#include "win32/resource_ids.h"
#include "win32/shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace tolvin::win32;
    InitCommonControls();
    TheProcess().instance = GetModuleHandleA(nullptr);
    TheProcess().heap = GetProcessHeap();
    PreloadTexts();
    std::vector<std::string> imageFiles(__argv + 1, __argv + __argc);
    MainWindow mainWindow(std::move(imageFiles));
    if (mainWindow.Run(TheProcess().instance, IDD_MAIN, nullptr) == -1) ShowSystemError(GetLastError(), nullptr);
    ExitProcess(0);
}
