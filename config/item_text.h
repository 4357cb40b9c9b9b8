// Item texts at the edge of the loader image: the record stores bytes of an
// ANSI code page (what every reader of the layout expects), the program
// works with UTF-8. The glyph cells are drawn from the text and do not
// depend on the stored bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "common/codepage.h"
#include "config/loader_image.h"

namespace tolvin {

// The code pages a configuration takes when it names none: 936 (Simplified
// Chinese, GBK) for texts with a Chinese character, else 1252 (Western).
inline constexpr unsigned kCodepageChinese = 936;
inline constexpr unsigned kCodepageWestern = 1252;
unsigned DefaultCodepageFor(std::string_view utf8);

struct EncodedText {
    std::string bytes;     // as many whole characters as fit the field
    std::string missing;   // the first character the code page lacks (then bytes end before it); empty when none
    bool cut = false;      // characters were left out because the field is full
};

// A UTF-8 text in the code page, cut at a character boundary to fieldBytes
// (a GBK character is never stored by half).
EncodedText EncodeFieldText(std::string_view utf8, const Codepage& codepage, std::size_t fieldBytes);

// The UTF-8 text of stored bytes when they are text of the code page and
// converting it back gives the same bytes; nothing otherwise.
std::optional<std::string> DecodeFieldText(std::string_view bytes, const Codepage& codepage);

// For showing: the decoded text, or the bytes themselves when they are UTF-8,
// or else the text with every byte from 0x80 on shown as U+FFFD.
std::string ShownFieldText(std::string_view bytes, const Codepage& codepage);

// The stored text of a record: its bytes up to the NUL, at most 32.
std::string StoredItemText(const MenuItemRecord& record);

// Stores the text's bytes in the record's text field (NUL-padded). False
// when the code page lacks one of its characters: the field then holds the
// characters before it.
bool StoreItemText(MenuItemRecord& record, std::string_view utf8, const Codepage& codepage);

// The text a new menu gives row `row`: "* This is OS row." in the language.
std::string DefaultItemText(unsigned row, Language language = Language::English);

// The record's text as UTF-8, for showing (ShownFieldText).
std::string ItemTextOf(const MenuItemRecord& record, const Codepage& codepage);

}  // namespace tolvin
