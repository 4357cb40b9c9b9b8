/*
 * Writes a loader image's configuration as JSON and reads such JSON back into an image and a
 * MenuLookPlan. Writing turns header fields, entries, item records and glyph rows into names,
 * base64 cells and hexadecimal colours. Reading checks the shape, then each key, type and range,
 * and throws a ConfigError whose Failure names the JSON path and what is allowed; ConfigFromJson
 * catches it and returns the Failure. The entry count must be known before settings are read, and
 * the code page before entries are read, because defaultEntry, menuY and item texts depend on
 * them.
 */
#include "config/json_config.h"
#include "config/json_shape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "boot/blobs.h"
#include "common/ascii.h"
#include "common/text_helpers.h"
#include "common/utf8.h"
#include "config/field_table.h"
#include "config/item_text.h"
#include "hotkeys/key_table.h"
#include "partitions/partition_list.h"

namespace tolvin {

namespace {

using Json = nlohmann::ordered_json;

// ---- value names ---------------------------------------------------------

constexpr const char* kSourceNames[] = {"pbr", "file", "lba"};
// The index of a name is the stored highlightMode value, so the order of these names must not
// change.
constexpr const char* kHighlightNames[] = {"blink", "background", "foreground", "both", "none"};
constexpr const char* kDefaultEntryLast = "last";
constexpr const char* kBackgroundDefault1 = "default 1";
constexpr const char* kBackgroundDefault2 = "default 2";

// The position of a colour name is the colour number stored in the image.
std::vector<std::string> ColourNames() { return TextList(kTextColourList); }
std::vector<std::string> BootTypeNames() { return TextList(kTextBootTypeList); }

// Compares ASCII letters without case; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(static_cast<unsigned char>(x)) == AsciiLower(static_cast<unsigned char>(y));
           });
}

template <typename Names>
std::string JoinNames(const Names& names, std::size_t count = SIZE_MAX) {
    std::string text;
    std::size_t n = 0;
    for (const auto& name : names) {
        if (n++ == count) break;
        if (!text.empty()) text += ", ";
        text += '"' + std::string(name) + '"';
    }
    return text;
}

// How a header setting is written in words.
enum class SettingKind { Integer, Boolean, HighlightMode, BackgroundColour, Colour, DefaultEntry };

// Any field not named here is written and read as a plain integer within the field table's range.
SettingKind SettingKindOf(std::string_view field) {
    if (field == "autoBoot" || field == "hideMenu" || field == "hotkeySelectsOnly") return SettingKind::Boolean;
    if (field == "highlightMode") return SettingKind::HighlightMode;
    if (field == "highlightBackground") return SettingKind::BackgroundColour;
    if (field == "highlightForeground") return SettingKind::Colour;
    if (field == "defaultEntry") return SettingKind::DefaultEntry;
    return SettingKind::Integer;
}

// ---- byte encodings --------------------------------------------------------

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each group of three bytes becomes four characters, with '=' for missing bytes; the two bytes
// 0x41 0x42 give chunk 0x414200 and the text "QUI=".
std::string Base64(const std::uint8_t* bytes, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < size) chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < size) chunk |= bytes[i + 2];
        out += kBase64[(chunk >> 18) & 63];
        out += kBase64[(chunk >> 12) & 63];
        out += i + 1 < size ? kBase64[(chunk >> 6) & 63] : '=';
        out += i + 2 < size ? kBase64[chunk & 63] : '=';
    }
    return out;
}

// Only whole groups of four are accepted, and '=' only at positions 2 and 3 of the last group;
// once padding starts, any later letter is rejected.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t chunk = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // strchr would find the terminating NUL for a NUL character, so NUL is kept out here.
            const char* at = c ? std::strchr(kBase64, c) : nullptr;
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                chunk <<= 6;
            } else if (at && pad == 0) {
                chunk = (chunk << 6) | static_cast<std::uint32_t>(at - kBase64);
            } else {
                return std::nullopt;
            }
        }
        // One '=' drops the last byte of the group and two drop the last two.
        out.push_back(static_cast<std::uint8_t>(chunk >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(chunk >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(chunk));
    }
    return out;
}

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// Either letter case is accepted, while Hex always writes lower case.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

// The NUL-ended text of a fixed field.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// ---- writing ---------------------------------------------------------------

// A text field as a string, or as "<key>Bytes" in hexadecimal when its bytes
// are no UTF-8 (a text written in a DOS or Windows code page).
void PutText(Json& object, const std::string& key, const std::string& text) {
    // Text that is not valid UTF-8 goes under the "<key>Bytes" name, which Text reads back.
    if (IsValidUtf8(text))
        object[key] = text;
    else
        object[key + "Bytes"] = Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// 0 means no hotkey and becomes null; a name is used only when it parses back to the same word,
// otherwise the word is written as "0x" and four hexadecimal digits, which Hotkey also accepts.
Json HotkeyJson(std::uint16_t word) {
    if (word == 0) return nullptr;
    if (const auto name = KeyWordName(word); name && KeyWordFromName(*name) == word) return *name;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(word));
    return hex;
}

// The cells go out as base64 of count whole GlyphCell records and the colours as hexadecimal, one
// byte per cell.
Json CellsJson(const GlyphCell* cells, std::size_t count, const std::uint8_t* colours, std::size_t colourCount) {
    Json out;
    out["cells"] = Base64(cells->rows.data(), count * sizeof(GlyphCell));
    out["colours"] = Hex(colours, colourCount);
    return out;
}

// Each kind falls back to the plain number when the value has no word, so an odd stored value
// still appears in the output.
Json SettingJson(const LoaderHeader& header, const FieldInfo& field) {
    const std::uint64_t value = GetField(&header, field);
    const auto colours = ColourNames();
    switch (SettingKindOf(field.name)) {
        case SettingKind::Boolean:
            if (value <= 1) return value == 1;
            break;
        case SettingKind::HighlightMode:
            if (value < std::size(kHighlightNames)) return kHighlightNames[value];
            break;
        case SettingKind::BackgroundColour:
            // Only multiples of 16 up to 0x70 name a background colour, which is why reading
            // offers just the first eight colour names.
            if (value % 16 == 0 && value <= 0x70) return colours[HighlightBackgroundColour(static_cast<std::uint8_t>(value))];
            break;
        case SettingKind::Colour:
            if (value < colours.size()) return colours[value];
            break;
        case SettingKind::DefaultEntry:
            if (value == kDefaultEntryLastSelected) return kDefaultEntryLast;
            break;
        case SettingKind::Integer: break;
    }
    return value;   // a value outside the words: reading it back names the problem
}

// i is the 1-based row; the entry and its item record both sit at index i - 1.
Json EntryJson(const LoaderImage& image, unsigned i, const Codepage& codepage) {
    const BootEntry& e = image.entries[i - 1];
    const MenuItemRecord& item = image.items[i - 1];
    const auto colours = ColourNames();
    Json out;
    out["disk"] = DiskName(EntryDisk(e));
    out["swap"] = EntrySwaps(e);
    // kNoPartition is written as null, the only way reading accepts it.
    out["partitionNumber"] = e.partitionNumber == kNoPartition ? Json(nullptr) : Json(e.partitionNumber);
    out["activate"] = (e.flags & kFlagActivate) != 0;
    // A source or boot type past the names is written as its number, which reading then refuses
    // with a message naming the allowed words.
    out["source"] = e.source < std::size(kSourceNames) ? Json(kSourceNames[e.source]) : Json(e.source);
    const auto bootTypes = BootTypeNames();
    out["bootType"] = e.bootType < bootTypes.size() ? Json(bootTypes[e.bootType]) : Json(e.bootType);
    out["hotkey"] = HotkeyJson(e.hotkey);
    PutText(out, "fileName", FieldText(e.fileName.data(), e.fileName.size()));
    out["lba"] = e.lba.get();
    out["sectorCount"] = e.sectorCount.get();
    out["hide"] = (e.flags & kFlagHide) != 0;
    Json hidden = Json::array();
    // Bit n of hideMask becomes the number n in the list.
    for (unsigned n = 0; n < 16; ++n)
        if (e.hideMask.get() & (1u << n)) hidden.push_back(n);
    out["hiddenPartitions"] = hidden;
    const std::string stored = StoredItemText(item);
    // "text" is written only when the bytes round-trip through the code page; otherwise they go
    // out as hexadecimal "textBytes" and are read back unchanged.
    if (const auto text = DecodeFieldText(stored, codepage))
        out["text"] = *text;
    else
        out["textBytes"] = Hex(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    // The colour byte just past the cell colours holds the entry's colour; ReadEntry fills every
    // colour byte with it before copying the cell colours over the first kItemCells.
    const std::uint8_t colour = item.colours[kItemCells];
    out["colour"] = colour < colours.size() ? Json(colours[colour]) : Json(colour);
    const Json cells = CellsJson(item.glyphs.data(), kItemCells, item.colours.data(), kItemCells);
    out["cells"] = cells["cells"];
    out["cellColours"] = cells["colours"];
    return out;
}

// ---- reading ---------------------------------------------------------------

struct ConfigError {
    // Thrown by Fail and caught only in ConfigFromJson, so every check can stop reading at once.
    Failure failure;
};

[[noreturn]] void Fail(TextId text, const std::string& path, const std::string& allowed) {
    throw ConfigError{Failure(text, path, allowed)};
}

// Path("settings", "menuY") gives "settings.menuY"; an empty parent gives the key alone.
std::string Path(const std::string& parent, std::string_view key) {
    return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

// Rejects keys outside the allowed list but not missing keys; callers check those they require.
void CheckKeys(const Json& object, const std::string& path, const std::vector<std::string>& allowed) {
    if (!object.is_object()) Fail(kTextConfigWrongType, path.empty() ? "(the whole file)" : path, "an object { ... }");
    for (const auto& [key, value] : object.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            Fail(kTextConfigUnknownKey, Path(path, key), JoinNames(allowed));
}

std::string RangeText(std::uint64_t min, std::uint64_t max) {
    return "an integer from " + std::to_string(min) + " to " + std::to_string(max);
}

// A fraction or non-number is the wrong type, while a negative integer is a bad value; nlohmann
// stores parsed non-negative integers as unsigned.
std::uint64_t Integer(const Json& value, const std::string& path, std::uint64_t min, std::uint64_t max) {
    if (!value.is_number_unsigned() && !value.is_number_integer()) Fail(kTextConfigWrongType, path, RangeText(min, max));
    if (value.is_number_integer() && !value.is_number_unsigned()) Fail(kTextConfigBadValue, path, RangeText(min, max));
    const std::uint64_t n = value.get<std::uint64_t>();
    if (n < min || n > max) Fail(kTextConfigBadValue, path, RangeText(min, max));
    return n;
}

std::uint64_t FieldValue(const Json& value, const std::string& path, const FieldInfo& field) {
    return Integer(value, path, field.min, field.max);
}

bool Boolean(const Json& value, const std::string& path) {
    if (!value.is_boolean()) Fail(kTextConfigWrongType, path, "true or false");
    return value.get<bool>();
}

const std::string& String(const Json& value, const std::string& path, const std::string& expected) {
    if (!value.is_string()) Fail(kTextConfigWrongType, path, expected);
    return value.get_ref<const std::string&>();
}

// The index of a name in a list, letter case ignored; only the first count names count.
template <typename Names>
std::size_t NameIndex(const Json& value, const std::string& path, const Names& names, std::size_t count = SIZE_MAX) {
    const std::string allowed = JoinNames(names, count);
    const std::string& name = String(value, path, allowed);
    std::size_t i = 0;
    for (const auto& candidate : names) {
        if (i == count) break;
        if (SameName(name, candidate)) return i;
        ++i;
    }
    Fail(kTextConfigBadValue, path, allowed);
}

// The decoded bytes must be exactly size long; a shorter or longer value fails.
std::vector<std::uint8_t> Bytes(const Json& value, const std::string& path, std::size_t size, bool base64) {
    const std::string expected = std::to_string(size) + (base64 ? " bytes in base64" : " bytes in hexadecimal");
    const std::string& text = String(value, path, expected);
    auto bytes = base64 ? FromBase64(text) : FromHex(text);
    if (!bytes || bytes->size() != size) Fail(kTextConfigBadValue, path, expected);
    return *bytes;
}

// A text field given as "<key>" (UTF-8) or "<key>Bytes" (hexadecimal); nothing when neither is there.
std::optional<std::string> Text(const Json& object, const std::string& path, const std::string& key,
                                std::size_t maxBytes) {
    const std::string expected = "a text of at most " + std::to_string(maxBytes) + " bytes";
    if (object.contains(key) && object.contains(key + "Bytes"))
        Fail(kTextConfigBadValue, Path(path, key + "Bytes"), "either " + key + " or " + key + "Bytes");
    std::string text;
    if (object.contains(key)) {
        text = String(object[key], Path(path, key), expected);
    } else if (object.contains(key + "Bytes")) {
        const std::string& hex = String(object[key + "Bytes"], Path(path, key + "Bytes"), "hexadecimal bytes");
        const auto bytes = FromHex(hex);
        if (!bytes) Fail(kTextConfigBadValue, Path(path, key + "Bytes"), "hexadecimal bytes");
        text.assign(bytes->begin(), bytes->end());
    } else {
        return std::nullopt;
    }
    if (text.size() > maxBytes || text.find('\0') != std::string::npos)
        Fail(kTextConfigBadValue, Path(path, object.contains(key) ? key : key + "Bytes"), expected + ", without NUL");
    return text;
}

std::uint16_t Hotkey(const Json& value, const std::string& path) {
    const char* expected = "null, a key name (\"1\", \"A\", \"F1\", \"Enter (main)\", \"Ctrl+A\", ...) "
                           "or a key word \"0x0231\"";
    // null means no hotkey and reads as 0, the value HotkeyJson writes as null.
    if (value.is_null()) return 0;
    const std::string& text = String(value, path, expected);
    // One to four hex digits after "0x" keep the value within 16 bits, so "0x231" reads as 0x0231.
    if (text.size() > 2 && text.size() <= 6 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos)
        return static_cast<std::uint16_t>(ParseHex(std::string_view(text).substr(2)));
    if (const auto word = KeyWordFromName(text)) return *word;
    Fail(kTextConfigBadValue, path, expected);
}

std::uint8_t ColourOf(const Json& value, const std::string& path) {
    return static_cast<std::uint8_t>(NameIndex(value, path, ColourNames()));
}

// itemCount is not a key because ConfigFromJson derives it from the entries; settings that are not
// given keep the header's current values.
void ReadSettings(const Json& settings, LoaderHeader& header) {
    std::vector<std::string> keys;
    for (const FieldInfo& field : HeaderFields())
        if (field.name != "itemCount") keys.emplace_back(field.name);
    // Every key is checked before the loop, so FindField below always finds its field.
    CheckKeys(settings, "settings", keys);
    const auto colours = ColourNames();
    for (const auto& [key, value] : settings.items()) {
        const FieldInfo& field = *FindField(HeaderFields(), key);
        const std::string path = Path("settings", key);
        std::uint64_t n = 0;
        switch (SettingKindOf(field.name)) {
            case SettingKind::Integer: n = FieldValue(value, path, field); break;
            case SettingKind::Boolean: n = Boolean(value, path); break;
            case SettingKind::HighlightMode: n = NameIndex(value, path, kHighlightNames); break;
            case SettingKind::BackgroundColour:
                n = StoredHighlightBackground(static_cast<int>(NameIndex(value, path, colours, 8)));
                break;
            case SettingKind::Colour: n = NameIndex(value, path, colours); break;
            case SettingKind::DefaultEntry: {
                // The range uses the itemCount set from the entries, so 3 entries allow "last" or
                // 1 to 4.
                const std::string allowed = "\"last\" or " + RangeText(1, header.itemCount);
                // Any other string falls through to the third branch and fails as a bad value, as
                // does a negative number; a fraction fails as the wrong type.
                if (value.is_string() && SameName(value.get<std::string>(), kDefaultEntryLast))
                    n = kDefaultEntryLastSelected;
                else if (!value.is_number_integer() && !value.is_string())
                    Fail(kTextConfigWrongType, path, allowed);
                else if (!value.is_number_unsigned() || value.get<std::uint64_t>() < 1 ||
                         value.get<std::uint64_t>() > header.itemCount)
                    Fail(kTextConfigBadValue, path, allowed);
                else
                    n = value.get<std::uint64_t>();
                break;
            }
        }
        SetField(&header, field, n);
    }
    // The menu's last row must stay on the screen (the field table's range is for the smallest menu).
    if (header.menuY + header.itemCount > 23)
        Fail(kTextConfigBadValue, "settings.menuY", RangeText(0, 23 - header.itemCount) + " for a menu of " +
                                                        CountText(header.itemCount - 1u, "entry", "entries"));
}

// The item text of an entry in the code page: "text" converted, or
// "textBytes" as they are; the default text when neither is given.
std::string ItemTextBytes(const Json& object, const std::string& path, unsigned i, const Codepage& codepage) {
    const std::size_t field = sizeof(MenuItemRecord::text);
    const std::string inCodepage = " in code page " + std::to_string(codepage.Number());
    // When both keys are present, Text fails; when "text" alone is present it is converted below
    // instead.
    if (!object.contains("text") || object.contains("textBytes")) {
        const auto bytes = Text(object, path, "text", field);
        if (bytes) return *bytes;
    }
    // DefaultItemText takes its default language here.
    const std::string text = object.contains("text")
                                 ? String(object["text"], Path(path, "text"), "a text of at most 32 bytes" + inCodepage)
                                 : DefaultItemText(i);
    const EncodedText encoded = EncodeFieldText(text, codepage, field);
    if (!encoded.missing.empty())
        Fail(kTextConfigBadValue, Path(path, "text"),
             "a text of code page " + std::to_string(codepage.Number()) + ", which has no \"" + encoded.missing +
                 "\" (name another with \"codepage\")");
    // cut means the encoded text is longer than the 32-byte field.
    if (encoded.cut || text.find('\0') != std::string::npos)
        Fail(kTextConfigBadValue, Path(path, "text"), "a text of at most 32 bytes" + inCodepage + ", without NUL");
    return encoded.bytes;
}

// The entry starts as the default for row i and for its partition, and each given key overrides
// one part of it; partitionNumber is read first because the defaults and activate depend on it.
void ReadEntry(const Json& object, unsigned i, LoaderImage& image, MenuLookPlan& plan, const Codepage& codepage) {
    const std::string path = "entries[" + std::to_string(i - 1) + "]";
    CheckKeys(object, path,
              {"disk", "swap", "partitionNumber", "activate", "source", "bootType", "hotkey", "fileName", "fileNameBytes", "lba",
               "sectorCount", "hide", "hiddenPartitions", "text", "textBytes", "colour", "cells", "cellColours",
               "picture"});
    const auto field = [&](const char* name) -> const FieldInfo& { return *FindField(EntryFields(), name); };
    const auto has = [&](const char* key) { return object.contains(key); };

    // What is not given is as a first configuration makes the entry of row i.
    std::uint8_t partitionNumber = kNoPartition;
    if (has("partitionNumber") && !object["partitionNumber"].is_null())
        partitionNumber = static_cast<std::uint8_t>(
            Integer(object["partitionNumber"], Path(path, "partitionNumber"), 0, kNoPartition - 1));
    BootEntry e = DefaultEntry(i, partitionNumber);
    const bool activate =
        has("activate") ? Boolean(object["activate"], Path(path, "activate")) : IsPrimaryPartition(partitionNumber);
    const bool hide = has("hide") && Boolean(object["hide"], Path(path, "hide"));
    e.flags = static_cast<std::uint8_t>((activate ? kFlagActivate : 0) | (hide ? kFlagHide : 0));
    static_assert(kMaxEntryDisk == kMaxBiosDisk);
    unsigned disk = 0;
    if (has("disk")) {
        const std::string allowed = "\"hd0\" (the disk the loader starts from) to \"hd" + std::to_string(kMaxEntryDisk) + "\"";
        const auto parsed = ParseDiskName(String(object["disk"], Path(path, "disk"), allowed));
        if (!parsed) Fail(kTextConfigBadValue, Path(path, "disk"), allowed);
        disk = *parsed;
    }
    const bool swap = has("swap") && Boolean(object["swap"], Path(path, "swap"));
    // swap is refused for disk 0, so it is allowed only from "hd1" on.
    if (swap && disk == 0) Fail(kTextConfigBadValue, Path(path, "swap"), "false unless disk is \"hd1\" to \"hd7\"");
    SetEntryDisk(e, disk, swap);
    if (has("source")) e.source = static_cast<std::uint8_t>(NameIndex(object["source"], Path(path, "source"), kSourceNames));
    if (has("bootType"))
        e.bootType = static_cast<std::uint8_t>(NameIndex(object["bootType"], Path(path, "bootType"), BootTypeNames()));
    if (has("hotkey")) e.hotkey = Hotkey(object["hotkey"], Path(path, "hotkey"));
    if (const auto name = Text(object, path, "fileName", kFileNameMaxChars)) {
        std::string upper = *name;   // stored as the dialog stores it
        UpperCaseAscii(upper);
        std::memcpy(e.fileName.data(), upper.data(), upper.size());
    }
    if (has("lba")) e.lba = FieldValue(object["lba"], Path(path, "lba"), field("lba"));
    if (has("sectorCount"))
        e.sectorCount = static_cast<std::uint16_t>(
            FieldValue(object["sectorCount"], Path(path, "sectorCount"), field("sectorCount")));
    if (has("hiddenPartitions")) {
        const std::string list = Path(path, "hiddenPartitions");
        if (!object["hiddenPartitions"].is_array()) Fail(kTextConfigWrongType, list, "a list of partition numbers 0 to 15");
        std::uint16_t mask = 0;
        for (std::size_t k = 0; k < object["hiddenPartitions"].size(); ++k)
            mask |= static_cast<std::uint16_t>(
                1u << Integer(object["hiddenPartitions"][k], list + "[" + std::to_string(k) + "]", 0, 15));
        e.hideMask = mask;
    }
    image.entries[i - 1] = e;

    MenuItemRecord& item = image.items[i - 1];
    // The record is reset so no glyphs or text from an earlier configuration remain.
    item = MenuItemRecord{};
    const std::string text = ItemTextBytes(object, path, i, codepage);
    std::memcpy(item.text.data(), text.data(), text.size());
    const std::uint8_t colour = has("colour") ? ColourOf(object["colour"], Path(path, "colour")) : kDefaultItemColour;
    std::fill(item.colours.begin(), item.colours.end(), colour);
    // cells and cellColours must come together, and a picture excludes both.
    if (has("cells") != has("cellColours"))
        Fail(kTextConfigBadValue, Path(path, has("cells") ? "cells" : "cellColours"), "cells and cellColours together");
    if (has("cells") && has("picture")) Fail(kTextConfigBadValue, Path(path, "picture"), "either picture or cells");
    if (has("cells")) {
        const auto cells = Bytes(object["cells"], Path(path, "cells"), kItemCells * sizeof(GlyphCell), true);
        const auto cellColours = Bytes(object["cellColours"], Path(path, "cellColours"), kItemCells, false);
        std::memcpy(item.glyphs.data(), cells.data(), cells.size());
        std::copy(cellColours.begin(), cellColours.end(), item.colours.begin());
        // The plan records how the item's look is made later: from the given cells, from a picture
        // file or drawn from the text.
        plan.items[i - 1] = MenuLookPlan::Item::Given;
    } else if (has("picture")) {
        plan.itemPictures[i - 1] = String(object["picture"], Path(path, "picture"), "the path of a BMP file");
        plan.items[i - 1] = MenuLookPlan::Item::Picture;
    } else {
        plan.items[i - 1] = MenuLookPlan::Item::Text;
    }
}

// Both keys are required and each must decode to exactly one row's size.
void ReadRow(const Json& object, const std::string& path, GlyphRow& row) {
    CheckKeys(object, path, {"cells", "colours"});
    for (const char* key : {"cells", "colours"})
        if (!object.contains(key)) Fail(kTextConfigBadValue, path, "an object with cells and colours");
    const auto cells = Bytes(object["cells"], Path(path, "cells"), kRowCells * sizeof(GlyphCell), true);
    const auto colours = Bytes(object["colours"], Path(path, "colours"), kRowCells, false);
    row = GlyphRow{};
    std::memcpy(row.glyphs.data(), cells.data(), cells.size());
    std::copy(colours.begin(), colours.end(), row.colours.begin());
}

// A string names a built-in background; an object holds either only a picture path or all three
// glyph rows.
void ReadBackground(const Json& value, LoaderImage& image, MenuLookPlan& plan) {
    const std::string expected = "\"default 1\", \"default 2\", {\"picture\": FILE} or {\"title\", \"separator\", \"footer\"}";
    if (value.is_string()) {
        const std::size_t which =
            NameIndex(value, "background", std::initializer_list<const char*>{kBackgroundDefault1, kBackgroundDefault2});
        plan.background = which == 0 ? MenuLookPlan::Background::Default1 : MenuLookPlan::Background::Default2;
        return;
    }
    if (!value.is_object()) Fail(kTextConfigWrongType, "background", expected);
    if (value.contains("picture")) {
        CheckKeys(value, "background", {"picture"});
        plan.backgroundPicture = String(value["picture"], "background.picture", "the path of a BMP file");
        plan.background = MenuLookPlan::Background::Picture;
        return;
    }
    CheckKeys(value, "background", {"title", "separator", "footer"});
    for (const char* key : {"title", "separator", "footer"})
        if (!value.contains(key)) Fail(kTextConfigBadValue, "background", expected);
    ReadRow(value["title"], "background.title", image.title);
    ReadRow(value["separator"], "background.separator", image.separator);
    ReadRow(value["footer"], "background.footer", image.footer);
    plan.background = MenuLookPlan::Background::Given;
}

void ReadDigits(const Json& value, DigitGlyphs& digits) {
    CheckKeys(value, "digits", {"cells", "colours"});
    if (!value.contains("cells") || !value.contains("colours"))
        Fail(kTextConfigBadValue, "digits", "an object with cells and colours");
    const auto cells = Bytes(value["cells"], "digits.cells", digits.glyphs.size() * sizeof(GlyphCell), true);
    const auto colours = Bytes(value["colours"], "digits.colours", digits.colours.size(), false);
    digits = DigitGlyphs{};
    std::memcpy(digits.glyphs.data(), cells.data(), cells.size());
    std::copy(colours.begin(), colours.end(), digits.colours.begin());
}

// The code page the configuration names, or the one its texts call for.
std::unique_ptr<Codepage> ReadCodepage(const Json& config) {
    unsigned number = 0;
    if (config.contains("codepage")) {
        number = static_cast<unsigned>(Integer(config["codepage"], "codepage", 1, 65535));
    } else {
        std::string texts;
        for (const Json& entry : config["entries"])
            if (entry.is_object() && entry.contains("text") && entry["text"].is_string())
                texts += entry["text"].get<std::string>();
        number = DefaultCodepageFor(texts);
    }
    auto codepage = OpenCodepage(number);
    // An unknown number fails here rather than when the first text is encoded.
    if (!codepage) Fail(kTextConfigBadValue, "codepage", "a code page this system knows, such as 1252 or 936");
    return codepage;
}

}  // namespace

// 936 is chosen only when at least one item text has bytes beyond ASCII and every such text
// round-trips in 936; one that does not gives 1252, as do texts of ASCII alone.
unsigned GuessedCodepage(const LoaderImage& image) {
    const auto chinese = OpenCodepage(kCodepageChinese);
    bool beyondAscii = false;
    // Rows 1 to itemCount - 1 are the OS entries; the last row is the next-device row.
    for (unsigned i = 1; i < MenuItemCount(image.sector0.header); ++i) {
        const std::string stored = StoredItemText(image.items[i - 1]);
        if (std::all_of(stored.begin(), stored.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        if (!chinese || !DecodeFieldText(stored, *chinese)) return kCodepageWestern;
        beyondAscii = true;
    }
    return beyondAscii ? kCodepageChinese : kCodepageWestern;
}

// The OS entries go out as a list, the last row only as its hotkey under nextDeviceHotkey, and the
// three rows always as cells.
std::string ConfigToJson(const LoaderImage& image, const Codepage& codepage) {
    const LoaderHeader& h = image.sector0.header;
    const unsigned rows = MenuItemCount(h);
    Json out;
    out["codepage"] = codepage.Number();
    Json settings = Json::object();
    for (const FieldInfo& field : HeaderFields())
        if (field.name != "itemCount") settings[std::string(field.name)] = SettingJson(h, field);
    out["settings"] = settings;
    Json entries = Json::array();
    for (unsigned i = 1; i < rows; ++i) entries.push_back(EntryJson(image, i, codepage));
    out["entries"] = entries;
    out["nextDeviceHotkey"] = HotkeyJson(image.entries[rows - 1].hotkey);
    Json background;
    background["title"] = CellsJson(image.title.glyphs.data(), kRowCells, image.title.colours.data(), kRowCells);
    background["separator"] =
        CellsJson(image.separator.glyphs.data(), kRowCells, image.separator.colours.data(), kRowCells);
    background["footer"] = CellsJson(image.footer.glyphs.data(), kRowCells, image.footer.colours.data(), kRowCells);
    out["background"] = background;
    const auto shipped = DigitGlyphsBlob();
    const auto* digits = reinterpret_cast<const std::uint8_t*>(&image.digits);
    // Digits are written only when their bytes differ from the shipped glyphs, compared over the
    // length of the shipped blob.
    if (!std::equal(shipped.begin(), shipped.end(), digits))
        out["digits"] = CellsJson(image.digits.glyphs.data(), image.digits.glyphs.size(), image.digits.colours.data(),
                                  image.digits.colours.size());
    // C1 control characters (U+0080..U+009F) are written as \u escapes too,
    // so that no text from a disk can drive a terminal the JSON is shown on.
    const std::string text = out.dump(2);
    std::string safe;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto next = i + 1 < text.size() ? static_cast<std::uint8_t>(text[i + 1]) : 0;
        if (static_cast<std::uint8_t>(text[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(next));
            safe += escape;
            ++i;
        } else {
            safe += text[i];
        }
    }
    return safe + "\n";
}

// Reset, shape check, parse, then the keys in order: entry count, settings, code page, entries,
// nextDeviceHotkey, background and digits; any failure returns at once, with the image possibly
// changed in part.
Failure ConfigFromJson(std::string_view text, LoaderImage& image, MenuLookPlan& plan) {
    plan = MenuLookPlan{};
    if (const Failure shape = CheckJsonShape(text); shape.failed()) return shape;
    try {
        Json config = Json::parse(text.begin(), text.end());   // its shape was checked above
        CheckKeys(config, "", {"codepage", "settings", "entries", "nextDeviceHotkey", "background", "digits"});
        const std::string entriesExpected = "a list of 1 to " + std::to_string(kMaxOsEntries) + " entries";
        if (!config.contains("entries")) Fail(kTextConfigBadValue, "entries", entriesExpected);
        const Json& entries = config["entries"];
        if (!entries.is_array()) Fail(kTextConfigWrongType, "entries", entriesExpected);
        if (entries.empty() || entries.size() > kMaxOsEntries) Fail(kTextConfigBadValue, "entries", entriesExpected);

        LoaderHeader& header = image.sector0.header;
        // One row more than the entries: the next-device row, so 3 entries give itemCount 4.
        header.itemCount = static_cast<std::uint8_t>(entries.size() + 1);
        if (config.contains("settings")) ReadSettings(config["settings"], header);
        // Every entry and item is cleared so rows past the new count stay zero.
        std::fill(image.entries.begin(), image.entries.end(), BootEntry{});
        std::fill(image.items.begin(), image.items.end(), MenuItemRecord{});
        const std::unique_ptr<Codepage> codepage = ReadCodepage(config);
        plan.codepage = codepage->Number();
        for (unsigned i = 1; i <= entries.size(); ++i) ReadEntry(entries[i - 1], i, image, plan, *codepage);
        if (config.contains("nextDeviceHotkey"))
            image.entries[entries.size()].hotkey = Hotkey(config["nextDeviceHotkey"], "nextDeviceHotkey");
        if (config.contains("background")) ReadBackground(config["background"], image, plan);
        if (config.contains("digits")) ReadDigits(config["digits"], image.digits);
    } catch (const ConfigError& error) {
        return error.failure;
    } catch (const Json::exception& e) {   // a value that the checks above let through by mistake
        return Failure(kTextConfigNotJson, {}, e.what());
    }
    return {};
}

}  // namespace tolvin
