#include "config/field_table.h"

#include <algorithm>
#include <limits>

#include "common/le_bytes.h"

namespace tolvin {

namespace {

constexpr std::uint64_t kAny64 = std::numeric_limits<std::uint64_t>::max();

#define TOLVIN_HEADER_FIELD(field, lo, hi, show) \
    FieldInfo{#field, offsetof(LoaderHeader, field), sizeof(LoaderHeader::field), FieldKind::Number, lo, hi, FieldShow::show}
#define TOLVIN_ENTRY_FIELD(field, lo, hi, show) \
    FieldInfo{#field, offsetof(BootEntry, field), sizeof(BootEntry::field), FieldKind::Number, lo, hi, FieldShow::show}

constexpr FieldInfo kHeaderFields[] = {
    TOLVIN_HEADER_FIELD(heads, 0, 0xFFFF, Decimal),
    TOLVIN_HEADER_FIELD(sectorsPerTrack, 0, 0xFFFF, Decimal),
    TOLVIN_HEADER_FIELD(bytesPerSector, 512, 4096, Decimal),
    TOLVIN_HEADER_FIELD(auxLba, 1, kAny64, Decimal),
    TOLVIN_HEADER_FIELD(itemCount, kMinItemCount, kMaxItemCount, Decimal),
    TOLVIN_HEADER_FIELD(highlightMode, 0, 4, Decimal),
    TOLVIN_HEADER_FIELD(highlightBackground, 0, 0x70, Hex2),
    TOLVIN_HEADER_FIELD(highlightForeground, 0, 15, Decimal),
    TOLVIN_HEADER_FIELD(autoBoot, 0, 1, Decimal),
    TOLVIN_HEADER_FIELD(timeoutTicks, 0, 0xFFFF, Decimal),
    TOLVIN_HEADER_FIELD(menuX, 0, 54, Decimal),
    TOLVIN_HEADER_FIELD(menuY, 0, 23 - kMinItemCount, Decimal),
    TOLVIN_HEADER_FIELD(hideMenu, 0, 1, Decimal),
    TOLVIN_HEADER_FIELD(hotkeySelectsOnly, 0, 1, Decimal),
    TOLVIN_HEADER_FIELD(sectorsPerRead, 1, 127, Decimal),
    TOLVIN_HEADER_FIELD(defaultEntry, 1, kDefaultEntryLastSelected, Decimal),
    TOLVIN_HEADER_FIELD(lastSelected, 1, kMaxItemCount, Decimal),
};

constexpr FieldInfo kEntryFields[] = {
    TOLVIN_ENTRY_FIELD(partitionNumber, 0, 0xFF, Decimal),
    TOLVIN_ENTRY_FIELD(flags, 0, kFlagActivate | kFlagHide | kFlagDiskMask | kFlagSwap, Hex2),
    TOLVIN_ENTRY_FIELD(source, kSourcePbr, kSourceLba, Decimal),
    TOLVIN_ENTRY_FIELD(bootType, kBootPbr, kBootGeneral, Decimal),
    TOLVIN_ENTRY_FIELD(hotkey, 0, 0xFFFF, Hex4),
    TOLVIN_ENTRY_FIELD(sectorCount, 0, 9999, Decimal),
    TOLVIN_ENTRY_FIELD(lba, 0, kAny64, Decimal),
    TOLVIN_ENTRY_FIELD(hideMask, 0, 0xFFFF, Hex4),
    FieldInfo{"fileName", offsetof(BootEntry, fileName), sizeof(BootEntry::fileName), FieldKind::Text, 0,
              kFileNameMaxChars, FieldShow::Decimal},
};

#undef TOLVIN_HEADER_FIELD
#undef TOLVIN_ENTRY_FIELD

}  // namespace

std::span<const FieldInfo> HeaderFields() { return kHeaderFields; }
std::span<const FieldInfo> EntryFields() { return kEntryFields; }

const FieldInfo* FindField(std::span<const FieldInfo> fields, std::string_view name) {
    const auto it = std::find_if(fields.begin(), fields.end(), [name](const FieldInfo& f) { return f.name == name; });
    return it == fields.end() ? nullptr : &*it;
}

std::uint64_t GetField(const void* record, const FieldInfo& field) {
    const auto* bytes = static_cast<const std::uint8_t*>(record) + field.offset;
    std::uint64_t value = 0;
    for (std::size_t i = field.width; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

void SetField(void* record, const FieldInfo& field, std::uint64_t value) {
    auto* bytes = static_cast<std::uint8_t*>(record) + field.offset;
    for (std::size_t i = 0; i < field.width; ++i, value >>= 8) bytes[i] = static_cast<std::uint8_t>(value);
}

}  // namespace tolvin
