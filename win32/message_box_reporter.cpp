#include "win32/message_box_reporter.h"

#include <windows.h>

#include "win32/shell.h"

namespace tolvin::win32 {

void MessageBoxReporter::Error(const std::string& text) {
    MessageBoxA(GetActiveWindow(), AnsiFromUtf8(text).c_str(), nullptr, MB_ICONERROR);
}

void MessageBoxReporter::Warning(const std::string& text) {
    MessageBoxA(GetActiveWindow(), AnsiFromUtf8(text).c_str(), nullptr, MB_ICONWARNING);
}

void MessageBoxReporter::Information(const std::string& text) {
    MessageBoxA(TheProcess().mainWindow, AnsiFromUtf8(text).c_str(), "^_^", MB_ICONINFORMATION);
}

bool MessageBoxReporter::Question(const std::string& text) {
    return MessageBoxA(TheProcess().mainWindow, AnsiFromUtf8(text).c_str(), "*_*",
                       MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

}  // namespace tolvin::win32
