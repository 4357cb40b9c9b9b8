#include "win32/shell.h"

#include <vector>

namespace tolvin::win32 {

namespace {

constexpr int kTextSlots = kLastMessageText - kFirstMessageText + 1;
constexpr int kTextSlotBytes = 256;
char preloaded[kTextSlots][kTextSlotBytes];

bool VisualThemeActive() {
    const DWORD version = GetVersion();
    const unsigned major = LOBYTE(LOWORD(version));
    const unsigned minor = HIBYTE(LOWORD(version));
    if (major < 5 || (major == 5 && minor < 1)) return false;   // themes came with 5.1
    HMODULE library = LoadLibraryA("UXTHEME.DLL");
    if (!library) return false;
    using IsThemeActiveFn = BOOL(WINAPI*)();
    const auto isThemeActive = reinterpret_cast<IsThemeActiveFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "IsThemeActive")));
    const bool active = isThemeActive && isThemeActive() == 1;
    FreeLibrary(library);
    return active;
}

BOOL CALLBACK SetButtonEdge(HWND child, LPARAM themed) {
    char className[128] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "BUTTON") == 0) {
        LONG style = GetWindowLongA(child, GWL_EXSTYLE);
        style = themed ? (style & ~WS_EX_STATICEDGE) : (style | WS_EX_STATICEDGE);
        SetWindowLongA(child, GWL_EXSTYLE, style);
        // The frame is drawn from the style only after the window is told of the change.
        SetWindowPos(child, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

}  // namespace

Process& TheProcess() {
    static Process process;
    return process;
}

Language UiLanguage() {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::SimplifiedChinese
                                                                      : Language::English;
}

namespace {

// A text from one code page to another, through UTF-16.
std::string Recode(const std::string& text, UINT from, UINT to) {
    if (text.empty()) return text;
    const int wideLength = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength));
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideLength);
    const int length = WideCharToMultiByte(to, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(to, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
    return out;
}

}  // namespace

std::string AnsiFromUtf8(const std::string& text) { return Recode(text, CP_UTF8, CP_ACP); }

std::string Utf8FromAnsi(const std::string& text) { return Recode(text, CP_ACP, CP_UTF8); }

void PreloadTexts() {
    for (int i = 0; i < kTextSlots; ++i)
        LoadStringA(TheProcess().instance, kFirstMessageText + i, preloaded[i], kTextSlotBytes);
}

const char* PreloadedText(int id) {
    if (id < kFirstMessageText || id > kLastMessageText) return "";
    return preloaded[id - kFirstMessageText];
}

void ShowSystemError(DWORD code, const char* prefix) {
    char system[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, system,
                   sizeof system, nullptr);
    std::string message = prefix ? prefix : "";
    message += system;
    MessageBoxA(GetActiveWindow(), message.c_str(), nullptr, MB_ICONERROR);
}

void CentreWindowOn(HWND window, HWND reference) {
    RECT box, around;
    GetWindowRect(window, &box);
    GetWindowRect(reference, &around);
    const int left = (around.left + around.right - (box.right - box.left)) >> 1;
    const int top = (around.top + around.bottom - (box.bottom - box.top)) >> 1;
    SetWindowPos(window, HWND_TOP, left, top, 0, 0, SWP_NOSIZE);
}

void ApplyButtonEdgeStyle(HWND dialog) {
    EnumChildWindows(dialog, SetButtonEdge, VisualThemeActive() ? 1 : 0);
}

}  // namespace tolvin::win32
