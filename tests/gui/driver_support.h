// What the GUI driver's scenarios share: checks and their count, waiting,
// window texts and searches, the program under test started with image
// files, and screenshots.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "win32/resource_ids.h"

namespace guitest {

using Bytes = std::vector<std::uint8_t>;
using tolvin::Language;

inline int passed = 0, failed = 0;

inline std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline std::string Utf8(const std::wstring& wide) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

inline void Check(bool ok, const std::string& what, const std::string& detail = {}) {
    (ok ? passed : failed)++;
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stdout);
}

// Polls until found returns true, for at most two minutes (the first Wine
// program on a display sets up its fonts, which is slow on a busy machine).
inline bool WaitFor(const std::function<bool()>& found) {
    for (int i = 0; i < 1200; ++i) {
        if (found()) return true;
        Sleep(100);
    }
    return false;
}

inline std::wstring Text(HWND window) {
    wchar_t text[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000,
                        nullptr);
    return text;
}
// Writes a file of a UTF-8 name, whatever its characters.
inline bool WriteFileW(const std::string& path, const Bytes& bytes) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

inline Bytes ReadFileBytes(const std::string& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}
struct WindowSearch {
    DWORD process;
    std::wstring className;
    std::function<bool(HWND)> accept;
    HWND found = nullptr;
};

inline BOOL CALLBACK Visit(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    GetClassNameW(window, className, std::size(className));
    if (process == search.process && search.className == className && search.accept(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

inline HWND FindDialog(DWORD process, const std::function<bool(HWND)>& accept) {
    WindowSearch search{process, L"#32770", accept};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline constexpr wchar_t kTitle[] = L"TOLVIN v0.21 - by Kavro";

class Configurator {
public:
    Configurator(const std::string& exe, const std::vector<std::string>& files) {
        // UTF-8 names of any characters, given to the program as UTF-16.
        std::string command = "\"" + exe + "\"";
        for (const auto& f : files) command += " \"" + f + "\"";
        std::wstring wide = Wide(command);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &info_) != 0;
        if (!started_) {
            std::printf("cannot start %s: error %lu\n", command.c_str(), GetLastError());
            return;
        }
        WaitFor([&] { return (main_ = FindDialog(info_.dwProcessId, [](HWND w) { return Text(w) == kTitle; })); });
        if (!main_) ShowWindowsOfProcess();
    }
    ~Configurator() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 3);
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }

    HWND main() const { return main_; }
    DWORD process() const { return info_.dwProcessId; }
    HANDLE handle() const { return info_.hProcess; }
    HWND item(int id) const { return GetDlgItem(main_, id); }

    std::vector<std::wstring> Lines() const {
        std::vector<std::wstring> lines;
        const auto count = SendMessageW(item(IDC_MAIN_DISKS), CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t line[512] = {};
            SendMessageW(item(IDC_MAIN_DISKS), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
            lines.push_back(line);
        }
        return lines;
    }
    LRESULT ItemData(int index) const { return SendMessageW(item(IDC_MAIN_DISKS), CB_GETITEMDATA, index, 0); }
    LRESULT Selected() const { return SendMessageW(item(IDC_MAIN_DISKS), CB_GETCURSEL, 0, 0); }

    // Picks a line as the user would: the selection, then its notification.
    void Pick(int index) const {
        SendMessageW(item(IDC_MAIN_DISKS), CB_SETCURSEL, index, 0);
        SendMessageTimeoutW(main_, WM_COMMAND, MAKEWPARAM(IDC_MAIN_DISKS, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(item(IDC_MAIN_DISKS)), SMTO_ABORTIFHUNG, 30000, nullptr);
    }
    // A button press that may open a modal box: posted, so that the driver stays free.
    void Press(int id) const {
        PostMessageW(main_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id)));
    }
    bool ButtonsEnabled(bool& same) const {
        const bool config = IsWindowEnabled(item(IDB_MAIN_CONFIG)) != 0;
        const bool rebuild = IsWindowEnabled(item(IDB_MAIN_REBUILD)) != 0;
        same = config == rebuild;
        return config && rebuild;
    }

    // A message box of the program with this caption (any when empty); null after a minute.
    HWND WaitForBox(const std::wstring& caption) const {
        HWND box = nullptr;
        WaitFor([&] {
            return (box = FindDialog(info_.dwProcessId, [&](HWND w) {
                        return w != main_ && IsWindowVisible(w) && (caption.empty() || Text(w) == caption);
                    }));
        });
        return box;
    }
    bool AnyBox() const {
        return FindDialog(info_.dwProcessId, [&](HWND w) { return w != main_ && IsWindowVisible(w); }) != nullptr;
    }
    static std::wstring BoxText(HWND box) { return Text(GetDlgItem(box, 0xFFFF)); }
    void Answer(HWND box, int button) const {
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        WaitFor([&] { return !IsWindow(box); });
    }

    // Presses E&xit and returns the exit code (or 259 when it does not end).
    DWORD Exit() const {
        Press(IDB_MAIN_EXIT);
        WaitForSingleObject(info_.hProcess, 60000);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    // What the program shows instead of the main window, to tell why it was not found.
    void ShowWindowsOfProcess() const {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(info_.hProcess, &code);
        std::printf("no main window; the program's exit code is 0x%lx (0x103: still running); its dialogs:\n", code);
        FindDialog(info_.dwProcessId, [](HWND w) {
            std::printf("  \"%s\" (%s) \"%s\"\n", Utf8(Text(w)).c_str(), IsWindowVisible(w) ? "visible" : "hidden",
                        Utf8(Text(GetDlgItem(w, 0xFFFF))).c_str());
            return false;
        });
    }

    PROCESS_INFORMATION info_{};
    bool started_ = false;
    HWND main_ = nullptr;
};

// A 24-bit bottom-up BMP file of rows padded to 4 bytes.
inline void WriteBmp24(const std::string& path, int width, int height, const std::vector<char>& pixels) {
    BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof header + pixels.size()), 0, 0,
                          sizeof(BITMAPFILEHEADER) + sizeof header};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

// A part of what a drawing context shows, as a 24-bit BMP file.
inline void SaveDcArea(HDC source, int x, int y, int width, int height, const std::string& path) {
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER header{sizeof header, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    WriteBmp24(path, width, height, pixels);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

// The whole screen as a 24-bit BMP, as the user sees it.
inline void Screenshot(const std::string& path) {
    HDC screen = GetDC(nullptr);
    SaveDcArea(screen, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), path);
    ReleaseDC(nullptr, screen);
}
inline std::wstring Expected(int id, Language language) { return Wide(tolvin::MessageText(id, language)); }
inline BOOL CALLBACK AddChildText(HWND child, LPARAM texts) {
    reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(Text(child));
    return TRUE;
}

// Every child window's text, to find the dialog's own words.
inline std::vector<std::wstring> ChildTexts(HWND window) {
    std::vector<std::wstring> texts;
    EnumChildWindows(window, AddChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

inline bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
    for (const auto& t : texts)
        if (t == text) return true;
    return false;
}
inline BOOL CALLBACK FindEdit(HWND child, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, std::size(className));
    if (lstrcmpiW(className, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

}  // namespace guitest
