// Reading the GUID partition table of the target disk: the header at LBA 1
// and its entry array, each checked by its CRC-32, or, when that copy is
// damaged, the backup header at the disk's last LBA and its array. Gives
// records and says how the read went; formats nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "disk/target_disk.h"
#include "partitions/gpt_layout.h"

namespace tolvin {

// What is wrong with one copy of the table.
enum class GptFault {
    None,
    Unreadable,          // the header's sector could not be read (already reported)
    NoSignature,         // no "EFI PART"
    BadHeaderSize,       // below 92 bytes or beyond the sector
    HeaderCrc,           // the header's CRC-32 does not match
    WrongLba,            // the header does not name its own LBA
    BadEntryArray,       // an entry size that is not 128 x 2^n, no entries, too many, or off the disk
    EntriesUnreadable,   // the entry array could not be read (already reported)
    EntriesCrc,          // the entry array's CRC-32 does not match
};

enum class GptCopy {
    None,      // no sound copy: nothing is known of the partitions
    Primary,   // the header at LBA 1
    Backup,    // the header at the disk's last LBA: the primary copy is damaged
};

struct GptPartition {
    std::uint32_t index = 0;        // its place in the entry array: the partition number
    GptGuid type{};
    GptGuid unique{};
    std::uint64_t firstLba = 0;
    std::uint64_t lastLba = 0;      // inclusive
    std::uint64_t attributes = 0;
    std::u16string name;            // up to the first zero unit

    std::uint64_t sectors() const { return lastLba >= firstLba ? lastLba - firstLba + 1 : 0; }
};

struct GptTable {
    GptCopy copy = GptCopy::None;
    GptFault primaryFault = GptFault::None;
    GptFault backupFault = GptFault::None;   // looked at only when the primary copy is damaged
    std::uint64_t headerLba = 0;    // of the copy read
    GptHeader header{};             // the copy read
    std::uint64_t arraySectors = 0; // sectors of its entry array
    std::vector<GptPartition> partitions;   // the used entries, in array order

    bool found() const { return copy != GptCopy::None; }
};

// The largest entry array read: 128 entries of 128 bytes is the usual size.
inline constexpr std::uint64_t kMaxGptArrayBytes = 1u << 20;

// Reads the table of the target disk; read failures are reported as they
// happen. Call it for a disk whose sector 0 holds a 0xEE entry.
GptTable ReadGpt(DiskIo& io);

// A few words on a fault, for messages: "the header's CRC-32 is wrong", ...
std::string GptFaultText(GptFault fault);

}  // namespace tolvin
