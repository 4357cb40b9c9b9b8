// Dialog 102: choosing an entry's hotkey by striking the key or by typing
// its BIOS word in hexadecimal; and the name of a key as Windows gives it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "hotkeys/key_table.h"
#include "win32/dialog.h"

namespace tolvin::win32 {

// The system's name of a virtual key with the modifier flags of a hotkey
// control: "Shift + ", "Ctrl + " or "Alt + " before it (one prefix, Shift
// first), "[Bad Key]" when the system has no name for it.
std::string FormatKeyName(std::uint8_t virtualKey, std::uint8_t modifiers);
// The name of an entry's hotkey word: its key in the table (extended when
// either byte is 0xE0), "[Bad Key]" when the table does not hold the word.
std::string KeyWordDisplayName(KeyWord word);

class HotkeyDialog final : public Dialog {
public:
    explicit HotkeyDialog(KeyWord current) : word_(current) {}

    // After OK: the hex field's word and the key field's name.
    KeyWord word() const { return word_; }
    const std::string& keyName() const { return keyName_; }

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnClose(WPARAM) override;

private:
    void KeyFieldFromHex();
    void HexFromKeyField();
    KeyWord HexWord() const;

    KeyWord word_;
    std::string keyName_;
};

}  // namespace tolvin::win32
