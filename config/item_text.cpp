/*
 * Converts menu item texts between the UTF-8 the program works with and the code-page bytes a
 * record stores, and picks a default code page for a text. Encoding walks the text one UTF-8
 * sequence at a time through the code page and stops at the first character the page lacks or at
 * the first one that would overflow the field. Decoding is accepted only when the bytes convert
 * back unchanged. The text shown falls back from decoded text to raw UTF-8 to replacement
 * characters.
 */
#include "config/item_text.h"

#include <algorithm>
#include <cstring>

#include "common/utf8.h"

namespace tolvin {

namespace {

// The code point of a valid UTF-8 sequence.
std::uint32_t CodePoint(std::string_view sequence) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(sequence[i]); };
    if (sequence.size() == 1) return byte(0);
    // 0x7F >> size keeps the payload bits of the lead byte (0x1F for two bytes, 0x0F for three);
    // for E4 B8 AD this gives 0x4, then 0x138, then 0x4E2D.
    std::uint32_t code = byte(0) & (0x7Fu >> sequence.size());
    for (std::size_t i = 1; i < sequence.size(); ++i) code = (code << 6) | (byte(i) & 0x3Fu);
    return code;
}

bool IsChineseCharacter(std::uint32_t code) {
    return (code >= 0x4E00 && code <= 0x9FFF) ||    // CJK unified ideographs
           (code >= 0x3400 && code <= 0x4DBF) ||    // extension A
           (code >= 0x3000 && code <= 0x303F) ||    // CJK symbols and punctuation
           (code >= 0xFF00 && code <= 0xFFEF) ||    // full-width forms
           (code >= 0x20000 && code <= 0x2FA1F);    // extensions B and on, compatibility supplement
}

}  // namespace

unsigned DefaultCodepageFor(std::string_view utf8) {
    while (!utf8.empty()) {
        // An invalid sequence reports length 0; stepping one byte keeps the loop moving, and the
        // min below keeps remove_prefix inside the view.
        const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(utf8), 1);
        // Single bytes are never tested, so ASCII alone always leads to the Western page.
        if (length > 1 && IsChineseCharacter(CodePoint(utf8.substr(0, length)))) return kCodepageChinese;
        utf8.remove_prefix(std::min(length, utf8.size()));
    }
    return kCodepageWestern;
}

EncodedText EncodeFieldText(std::string_view utf8, const Codepage& codepage, std::size_t fieldBytes) {
    EncodedText out;
    while (!utf8.empty()) {
        const std::size_t length = Utf8SequenceLength(utf8);
        const std::string_view character = utf8.substr(0, std::max<std::size_t>(length, 1));
        // An invalid sequence is treated like a character the code page lacks, so missing then
        // holds its first byte.
        const auto bytes = length == 0 ? std::nullopt : codepage.FromUtf8(character);
        if (!bytes) {
            out.missing = std::string(character);
            return out;
        }
        // Checked before appending so a multi-byte character is left out whole rather than split
        // at the field's end.
        if (out.bytes.size() + bytes->size() > fieldBytes) {
            out.cut = true;
            return out;
        }
        out.bytes += *bytes;
        utf8.remove_prefix(character.size());
    }
    return out;
}

std::optional<std::string> DecodeFieldText(std::string_view bytes, const Codepage& codepage) {
    auto text = codepage.ToUtf8(bytes);
    if (!text) return std::nullopt;
    const auto back = codepage.FromUtf8(*text);
    // The round trip rejects bytes that would be written back differently, so a decoded text can
    // be stored again without changing the record.
    if (!back || *back != bytes) return std::nullopt;
    return text;
}

std::string ShownFieldText(std::string_view bytes, const Codepage& codepage) {
    if (auto text = DecodeFieldText(bytes, codepage)) return *text;
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string shown;
    // Each byte from 0x80 on becomes the three UTF-8 bytes of U+FFFD; ASCII bytes stay as they
    // are.
    for (char c : bytes) shown += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string("\xEF\xBF\xBD");
    return shown;
}

std::string StoredItemText(const MenuItemRecord& record) {
    // Without a NUL the whole field is the text.
    const auto end = std::find(record.text.begin(), record.text.end(), '\0');
    return std::string(record.text.begin(), end);
}

bool StoreItemText(MenuItemRecord& record, std::string_view utf8, const Codepage& codepage) {
    // The text is cut at its first NUL, since the field is read back up to one; a text cut to fit
    // the field still returns true, and only a missing character gives false.
    const EncodedText encoded = EncodeFieldText(utf8.substr(0, utf8.find('\0')), codepage, record.text.size());
    record.text.fill(0);
    std::memcpy(record.text.data(), encoded.bytes.data(), encoded.bytes.size());
    return encoded.missing.empty();
}

std::string ItemTextOf(const MenuItemRecord& record, const Codepage& codepage) {
    return ShownFieldText(StoredItemText(record), codepage);
}

std::string DefaultItemText(unsigned row, Language language) {
    return FormatText(MessageText(kTextOsNumber, language), static_cast<long long>(row));
}

}  // namespace tolvin
