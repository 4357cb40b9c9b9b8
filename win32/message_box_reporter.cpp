#include "win32/message_box_reporter.h"

#include <windows.h>

#include "disk/wide_path_win32.h"
#include "win32/shell.h"

namespace tolvin::win32 {

// The boxes take the text as UTF-16: a file name shows whatever its characters.
void MessageBoxReporter::Error(const std::string& text) {
    MessageBoxW(GetActiveWindow(), WideFromUtf8(text).c_str(), nullptr, MB_ICONERROR);
}

void MessageBoxReporter::Warning(const std::string& text) {
    MessageBoxW(GetActiveWindow(), WideFromUtf8(text).c_str(), nullptr, MB_ICONWARNING);
}

void MessageBoxReporter::Information(const std::string& text) {
    MessageBoxW(TheProcess().mainWindow, WideFromUtf8(text).c_str(), L"^_^", MB_ICONINFORMATION);
}

bool MessageBoxReporter::Question(const std::string& text) {
    return MessageBoxW(TheProcess().mainWindow, WideFromUtf8(text).c_str(), L"*_*",
                       MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

}  // namespace tolvin::win32
