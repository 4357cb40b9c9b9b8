#include "win32/hotkey_dialog.h"

#include <commctrl.h>

#include "win32/resource_ids.h"
#include "win32/shell.h"

namespace tolvin::win32 {

namespace {

constexpr char kBadKey[] = "[Bad Key]";
constexpr int kHexDigits = 4;
constexpr UINT_PTR kHexFilterId = 1;

// Lets only control characters and hexadecimal digits into the hex field,
// a..f as upper case; nothing can be pasted.
LRESULT CALLBACK HexKeyFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_PASTE) return 0;
    if (message == WM_CHAR) {
        const WPARAM c = wParam;
        if (c >= 'a' && c <= 'f') return DefSubclassProc(window, message, c - 'a' + 'A', lParam);
        if (!(c < 0x20 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

std::string HexText(KeyWord word) {
    char text[8];
    wsprintfA(text, "%.4X", static_cast<unsigned>(word));
    return text;
}

}  // namespace

std::string FormatKeyName(std::uint8_t virtualKey, std::uint8_t modifiers) {
    LONG parameter = static_cast<LONG>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC) << 16);
    if (modifiers & kModExtended) parameter |= 1 << 24;
    char name[128] = {};
    if (virtualKey != 0) GetKeyNameTextA(parameter, name, sizeof name);
    std::string text = name;
    if (text.empty()) return kBadKey;
    if (modifiers & kModShift) return "Shift + " + text;
    if (modifiers & kModCtrl) return "Ctrl + " + text;
    if (modifiers & kModAlt) return "Alt + " + text;
    return text;
}

std::string KeyWordDisplayName(KeyWord word) {
    const HotkeyValue key = HotkeyForKeyWord(word);
    return FormatKeyName(static_cast<std::uint8_t>(key & 0xFF), static_cast<std::uint8_t>(key >> 8));
}

bool HotkeyDialog::OnInit() {
    CentreWindowOn(window(), GetParent(window()));
    SendMessageA(Item(IDE_HOTKEY_HEX), EM_LIMITTEXT, kHexDigits, 0);
    SetDlgItemTextA(window(), IDE_HOTKEY_HEX, HexText(word_).c_str());
    // Two or more modifiers at once become Ctrl alone.
    SendMessageA(Item(IDH_HOTKEY_KEY), HKM_SETRULES, HKCOMB_SA | HKCOMB_SC | HKCOMB_CA | HKCOMB_SCA,
                 MAKELPARAM(HOTKEYF_CONTROL, 0));
    SetWindowSubclass(Item(IDE_HOTKEY_HEX), HexKeyFilter, kHexFilterId, 0);
    ApplyButtonEdgeStyle(window());
    KeyFieldFromHex();
    return true;
}

KeyWord HotkeyDialog::HexWord() const {
    char text[64] = {};
    GetDlgItemTextA(window(), IDE_HOTKEY_HEX, text, sizeof text);
    return static_cast<KeyWord>(ParseHex(text) & 0xFFFF);
}

void HotkeyDialog::KeyFieldFromHex() {
    SendMessageA(Item(IDH_HOTKEY_KEY), HKM_SETHOTKEY, HotkeyForKeyWord(HexWord()), 0);
}

// The user struck a key: its word goes to the hex field, or the key is put
// back when INT 16h cannot report it.
void HotkeyDialog::HexFromKeyField() {
    const auto key = static_cast<HotkeyValue>(SendMessageA(Item(IDH_HOTKEY_KEY), HKM_GETHOTKEY, 0, 0));
    const auto virtualKey = static_cast<std::uint8_t>(key & 0xFF);
    if (virtualKey == 0) return;
    const KeyWord word = KeyWordForHotkey(virtualKey, static_cast<std::uint8_t>(key >> 8));
    if (word == kKeyUnsupported) {
        MessageBoxA(window(), PreloadedText(kTextKeyNotSupported), nullptr, MB_ICONWARNING);
        KeyFieldFromHex();
    } else if (word == 0) {
        KeyFieldFromHex();
    } else {
        SetDlgItemTextA(window(), IDE_HOTKEY_HEX, HexText(word).c_str());
    }
}

bool HotkeyDialog::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDH_HOTKEY_KEY:
        // The focus tells which field the user is editing: the other one follows.
        if (code == EN_CHANGE && GetFocus() != Item(IDE_HOTKEY_HEX)) HexFromKeyField();
        return true;
    case IDE_HOTKEY_HEX:
        if (code == EN_CHANGE && GetFocus() != Item(IDH_HOTKEY_KEY)) KeyFieldFromHex();
        return true;
    case IDOK: {
        word_ = HexWord();
        const auto key = static_cast<HotkeyValue>(SendMessageA(Item(IDH_HOTKEY_KEY), HKM_GETHOTKEY, 0, 0));
        keyName_ = FormatKeyName(static_cast<std::uint8_t>(key & 0xFF), static_cast<std::uint8_t>(key >> 8));
        RemoveWindowSubclass(Item(IDE_HOTKEY_HEX), HexKeyFilter, kHexFilterId);
        End(IDOK);
        return true;
    }
    case IDCANCEL:
        RemoveWindowSubclass(Item(IDE_HOTKEY_HEX), HexKeyFilter, kHexFilterId);
        End(0);
        return true;
    default:
        return false;
    }
}

bool HotkeyDialog::OnClose(WPARAM) {
    SendMessageA(window(), WM_COMMAND, IDCANCEL, 0);
    return true;
}

}  // namespace tolvin::win32
