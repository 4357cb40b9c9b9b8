// The settings and entry fields of the loader image by name: where each lies
// in its record, how wide it is and which values it may take. The command
// line's listings and configuration files, and the test tools, read and
// write fields through this one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "config/loader_image.h"

namespace tolvin {

enum class FieldKind : std::uint8_t {
    Number,   // little-endian unsigned integer of `width` bytes
    Text,     // NUL-padded bytes of `width`
};

enum class FieldShow : std::uint8_t { Decimal, Hex2, Hex4 };

struct FieldInfo {
    std::string_view name;     // the field's name in the image layout: "itemCount", "hotkey"
    std::size_t offset;        // from the start of its record
    std::size_t width;         // bytes
    FieldKind kind;
    std::uint64_t min;         // allowed values of a Number; for Text, the longest text
    std::uint64_t max;
    FieldShow show;            // how listings print the value
};

// The LoaderHeader fields in layout order (offsets within the header).
std::span<const FieldInfo> HeaderFields();
// The BootEntry fields in layout order (offsets within one entry).
std::span<const FieldInfo> EntryFields();

// The field of that name in the table, or null.
const FieldInfo* FindField(std::span<const FieldInfo> fields, std::string_view name);

// A Number field's value in a record.
std::uint64_t GetField(const void* record, const FieldInfo& field);
// Stores the low `width` bytes of value into a Number field of a record.
void SetField(void* record, const FieldInfo& field, std::uint64_t value);
// Whether value lies in the field's allowed range.
inline bool FieldAllows(const FieldInfo& field, std::uint64_t value) { return value >= field.min && value <= field.max; }

}  // namespace tolvin
