// The GUID partition table on the disk: the header (at LBA 1, and its backup
// copy at the disk's last LBA) and the entries of the partition array. All
// values little-endian; LBAs count the disk's own sectors (512 or 4096 bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/le_bytes.h"

namespace tolvin {

// A GUID as stored: the first three fields little-endian, the last eight
// bytes in order.
using GptGuid = std::array<std::uint8_t, 16>;

struct GptHeader {
    std::array<std::uint8_t, 8> signature;   // "EFI PART"
    Le32 revision;
    Le32 headerSize;            // bytes covered by headerCrc: 92 up to the sector size
    Le32 headerCrc;             // CRC-32 of headerSize bytes with this field zero
    Le32 reserved;
    Le64 myLba;                 // where this copy lies
    Le64 alternateLba;          // where the other copy lies
    Le64 firstUsableLba;
    Le64 lastUsableLba;
    GptGuid diskGuid;
    Le64 entriesLba;            // first sector of this copy's entry array
    Le32 entryCount;
    Le32 entrySize;             // 128 x 2^n bytes
    Le32 entriesCrc;            // CRC-32 of entryCount x entrySize bytes
};
static_assert(sizeof(GptHeader) == 92);
static_assert(offsetof(GptHeader, headerCrc) == 0x10);
static_assert(offsetof(GptHeader, myLba) == 0x18);
static_assert(offsetof(GptHeader, firstUsableLba) == 0x28);
static_assert(offsetof(GptHeader, diskGuid) == 0x38);
static_assert(offsetof(GptHeader, entriesLba) == 0x48);
static_assert(offsetof(GptHeader, entryCount) == 0x50);
static_assert(offsetof(GptHeader, entrySize) == 0x54);
static_assert(offsetof(GptHeader, entriesCrc) == 0x58);

inline constexpr std::uint64_t kGptPrimaryHeaderLba = 1;
inline constexpr std::size_t kGptEntryNameUnits = 36;

struct GptEntry {
    GptGuid type;                 // all zero: an unused entry
    GptGuid unique;
    Le64 firstLba;
    Le64 lastLba;                 // inclusive
    Le64 attributes;
    std::array<Le16, kGptEntryNameUnits> name;   // UTF-16LE, zero-padded
};
static_assert(sizeof(GptEntry) == 128);
static_assert(offsetof(GptEntry, firstLba) == 0x20);
static_assert(offsetof(GptEntry, lastLba) == 0x28);
static_assert(offsetof(GptEntry, attributes) == 0x30);
static_assert(offsetof(GptEntry, name) == 0x38);

inline constexpr std::size_t kGptMinEntrySize = sizeof(GptEntry);

}  // namespace tolvin
