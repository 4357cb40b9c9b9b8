// What every window of the Windows program shares: the module, the process
// heap, the preloaded message texts, the error box for a system error code,
// and two window operations of all dialogs.
#pragma once

#include <windows.h>

#include <string>

#include "app/texts.h"

namespace tolvin::win32 {

struct Process {
    HINSTANCE instance = nullptr;   // every resource lookup and dialog
    HANDLE heap = nullptr;          // sector-sized scratch buffers
    HWND mainWindow = nullptr;      // owner of the main window's message boxes
};
Process& TheProcess();

// The language of the interface, as the system chooses the resources:
// Simplified Chinese when the user's interface language is Chinese.
Language UiLanguage();

// A UTF-8 text of the core in the ANSI code page that the "A" calls expect.
std::string AnsiFromUtf8(const std::string& text);
// And back: what an "A" control holds, as UTF-8 for the core.
std::string Utf8FromAnsi(const std::string& text);

// Loads the message texts (string ids kFirstMessageText..kLastMessageText)
// once, before any window exists.
void PreloadTexts();
// A preloaded text; empty for other ids.
const char* PreloadedText(int id);

// An error box (no caption, error icon, owned by the active window): prefix
// directly followed by the system's text for code; the prefix alone when the
// system has no text.
void ShowSystemError(DWORD code, const char* prefix);

// Moves window to the centre of reference and to the top of the Z order.
void CentreWindowOn(HWND window, HWND reference);

// Every button-class child of dialog gets a static edge under the classic
// look and none under an active visual theme.
void ApplyButtonEdgeStyle(HWND dialog);

}  // namespace tolvin::win32
