// The partition walk: the records of the target disk's partitions and how
// the walk ended. Primary partitions are numbered by their MBR slot (0..3),
// logical partitions from 4 in the order of the extended chain. On a disk
// whose sector 0 holds a GPT protective entry the records are the GPT's
// partitions instead, numbered by their index in the entry array. The walk
// formats nothing; the partition list, the configuration and the exports
// all build on its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/target_disk.h"
#include "partitions/fs_probe.h"
#include "partitions/gpt_read.h"
#include "partitions/volume_label.h"

namespace tolvin {

// The walk stops after this many records: the partitions that the partition
// list shows and a configuration can name.
inline constexpr std::size_t kMaxPartitionRecords = 8;
// The extended chain is given up after this many EBRs: a loop of links adds
// no records, so nothing else would end it.
inline constexpr std::size_t kMaxEbrSteps = 128;
// A menu entry names its partition in one byte below 0x80: GPT entries with
// a larger index cannot be named and are not listed.
inline constexpr std::uint32_t kGptNumberLimit = 0x80;

// What a GPT partition has besides the fields of every partition.
struct GptRecordInfo {
    GptGuid type{};
    std::string name;               // the entry's UTF-16 name, converted as NTFS volume names are
};

struct PartitionRecord {
    std::int32_t number = 0;        // PartitionNumber: the MBR slot, 4, 5, ... in the chain, or the GPT index
    std::uint64_t firstLba = 0;     // on the disk
    std::uint64_t sectors = 0;
    std::uint8_t type = 0;          // the partition-table type byte (0 for a GPT partition)
    FsKind kind = kFsUnknown;       // from the partition's sectors, else from the type byte
    std::string label;              // FAT16/FAT32 label or NTFS volume name; may be empty
    std::optional<GptRecordInfo> gpt;   // set for the partitions of a GPT
};

// Where the records come from.
enum class PartitionScheme {
    Mbr,         // the MBR table and its extended chain
    Gpt,         // a GPT behind a protective MBR
    Hybrid,      // a GPT, and an MBR that lists partitions of its own besides the 0xEE entry
    BrokenGpt,   // a 0xEE entry, but neither copy of the GPT is sound: the MBR's own entries only
};

// Whether the partitions come from a GPT (whose disk keeps sector 0's
// protective table as it is: no activating, no hiding).
inline bool UsesGpt(PartitionScheme scheme) { return scheme == PartitionScheme::Gpt || scheme == PartitionScheme::Hybrid; }

enum class WalkEnd {
    Done,          // the table and its chain were read to their end
    RecordLimit,   // kMaxPartitionRecords records found; the chain (or the GPT) goes on at endLba
    Loop,          // the chain comes back to the EBR at endLba, read before
    TooLong,       // the chain has more than kMaxEbrSteps EBRs; endLba is the next one
    ReadError,     // the sector at endLba (0: the MBR) could not be read; already reported
    OutOfRange,    // the chain leads to endLba, beyond 32-bit sector numbers
};

struct PartitionWalkResult {
    std::vector<PartitionRecord> records;
    std::vector<std::uint64_t> ebrLbas;   // the extended boot records read, in chain order
    WalkEnd end = WalkEnd::Done;
    std::uint64_t endLba = 0;       // where the walk stopped; 0 with Done
    PartitionScheme scheme = PartitionScheme::Mbr;
    GptTable gpt;                   // read when sector 0 holds a 0xEE entry
    std::vector<PartitionRecord> mbrView;   // Hybrid: the MBR's own partitions, which the menu does not use
};

// Reads the partition table and the extended chain of the target disk and
// examines each partition (file system, label). Read failures are reported
// as they happen, each failed sector once; a partition whose sectors cannot
// be read keeps its record, named by its type byte, without a label.
PartitionWalkResult WalkPartitions(DiskIo& io, LabelTextConverter convert = &Utf16ToUtf8);

// The table and the whole extended chain (up to kMaxEbrSteps EBRs) as the
// tables say it, without reading the partitions themselves: every record's
// kind comes from its type byte and it has no label. What an install must
// keep clear of.
PartitionWalkResult WalkPartitionTables(DiskIo& io);

}  // namespace tolvin
