// BIOS keyboard codes for hotkeys.
//
// A KeyWord is the 16-bit code that INT 16h function 10h returns for a key:
// scan code in the high byte, character in the low byte; a byte of 0xE0
// marks a key of the enhanced keyboard's extra block. A HotkeyValue is what
// the Windows hotkey control holds: the virtual-key code in the low byte and
// the modifier flags in the high byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvin {

using KeyWord = std::uint16_t;
using HotkeyValue = std::uint16_t;

inline constexpr std::uint8_t kModShift = 0x01;
inline constexpr std::uint8_t kModCtrl = 0x02;
inline constexpr std::uint8_t kModAlt = 0x04;
inline constexpr std::uint8_t kModExtended = 0x08;
inline constexpr KeyWord kKeyUnsupported = 0xFFFF;   // a key and modifier that INT 16h does not report

struct KeyCodeRow {
    std::uint8_t virtualKey;
    KeyWord words[4];        // plain, Shift, Ctrl, Alt
    std::string_view name;   // "A", "F1", "Numpad 0", "Enter (keypad)", ...
};

// The 83 rows, in lookup order: the first matching row wins, so the keypad
// Enter comes before the main Enter.
std::span<const KeyCodeRow> KeyCodeTable();

// The KeyWord of a virtual key with its modifiers: Shift before Ctrl before
// Alt, the extended flag not looked at. kKeyUnsupported when the table marks
// the combination, 0 when the key is not in the table.
KeyWord KeyWordForHotkey(std::uint8_t virtualKey, std::uint8_t modifiers);

// The HotkeyValue of the first table cell that holds the word (rows in
// order, plain, Shift, Ctrl, Alt within a row), with the extended flag when
// either byte of the word is 0xE0; 0 when no cell holds it.
HotkeyValue HotkeyForKeyWord(KeyWord word);

// The value of a text of hexadecimal digits in 32 bits (only the last eight
// digits count); 0 for an empty text or one longer than 16 characters.
std::uint32_t ParseHex(std::string_view text);

// A key word in words, for listings and configuration files: the key's name
// with its modifier ("Ctrl+A", "F1", "Numpad 0", "Up arrow"), the name of the
// first cell that holds the word; nothing when no cell holds it.
std::optional<std::string> KeyWordName(KeyWord word);
// The word a name of KeyWordName stands for (letter case ignored); nothing
// for an unknown name or a combination INT 16h does not report.
std::optional<KeyWord> KeyWordFromName(std::string_view name);

}  // namespace tolvin
