// The master boot record and extended boot record layout: one 512-byte sector
// with boot code, a disk signature, four 16-byte partition entries and the
// 0x55 0xAA boot signature. Extended boot records use the same sector layout
// (only entries 0 and 1 are meaningful there).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/le_bytes.h"

namespace tolvin {

struct PartitionEntry {
    std::uint8_t status;                 // 0x80 = active (bootable)
    std::array<std::uint8_t, 3> chsFirst;
    std::uint8_t type;                   // partition type byte; 0 = unused slot
    std::array<std::uint8_t, 3> chsLast;
    Le32 lbaFirst;                       // relative to the disk (MBR) or to a base (EBR)
    Le32 sectorCount;
};
static_assert(sizeof(PartitionEntry) == 16);
static_assert(offsetof(PartitionEntry, type) == 4);
static_assert(offsetof(PartitionEntry, lbaFirst) == 8);
static_assert(offsetof(PartitionEntry, sectorCount) == 12);

inline constexpr std::size_t kMbrCodeLength = 440;           // boot code: bytes 0 to 439
inline constexpr std::size_t kMbrDiskSignatureOffset = 0x1B8;
inline constexpr std::size_t kMbrTableOffset = 0x1BE;
inline constexpr std::size_t kMbrBootSignatureOffset = 0x1FE;

// The table fills the sector from its offset up to the boot signature; the
// disk signature and two spare bytes sit right before it.
static_assert(kMbrTableOffset + 4 * sizeof(PartitionEntry) == kMbrBootSignatureOffset);
static_assert(kMbrDiskSignatureOffset + 4 + 2 == kMbrTableOffset);
static_assert(kMbrBootSignatureOffset + 2 == 512);

// Partition types with a meaning to the partition walk.
inline constexpr std::uint8_t kTypeExtended = 0x05;      // CHS extended partition; in an EBR: a link
inline constexpr std::uint8_t kTypeExtendedLba = 0x0F;
inline constexpr std::uint8_t kTypeExtendedLinux = 0x85;
inline constexpr std::uint8_t kTypeGptProtective = 0xEE;

inline constexpr std::size_t kPartitionEntryBytes = sizeof(PartitionEntry);

// Entry `slot` (0..3) of the table in a sector's first 512 bytes.
inline PartitionEntry PartitionEntryAt(const std::uint8_t* sector, std::size_t slot) {
    return LoadLayout<PartitionEntry>(sector + kMbrTableOffset + slot * kPartitionEntryBytes);
}

// True when one of the four entries of sector 0 is a GPT protective entry
// (type 0xEE with a start and a size): the disk's partitions are in its GPT.
inline bool HasProtectiveEntry(const std::uint8_t* sector0) {
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const PartitionEntry entry = PartitionEntryAt(sector0, slot);
        if (entry.type == kTypeGptProtective && entry.lbaFirst.get() != 0 && entry.sectorCount.get() != 0) return true;
    }
    return false;
}

}  // namespace tolvin
