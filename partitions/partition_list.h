// The partition list: one line per usable partition of the target disk,
// primary partitions numbered by their MBR slot (0..3), logical partitions
// from 4 in the order of the extended chain, GPT partitions by their index
// in the entry array.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/target_disk.h"
#include "partitions/partition_walk.h"
#include "partitions/volume_label.h"

namespace tolvin {

// The line of a partition: "%2d:(%5s, %s)" with the partition number, the
// file-system name and the padded size, followed by ", " and the volume label
// when there is one. A GPT partition's line goes on with its type's name and
// its own name in double quotes, when it has one; its unknown file system is
// named "-".
std::string PartitionLine(const PartitionRecord& record, std::uint32_t bytesPerSector);

// One line of the partition list: the partition, the BIOS disk it lies on
// and the text the list shows for it.
struct ListedPartition {
    unsigned disk = 0;          // 0: the target disk; 1 .. 7: another disk (hd1 .. hd7)
    PartitionRecord record;
    std::string line;           // PartitionLine, with the disk's name in front on another disk
};

// The target disk's partitions, from WalkPartitions. At most 8; none when
// sector 0 cannot be read. Read failures are reported as they happen and end
// the chain walk; the partitions listed so far stay.
std::vector<ListedPartition> ListPartitions(DiskIo& io, LabelTextConverter convert = &Utf16ToUtf8);
// The same, telling where they come from (a GPT, a hybrid MBR's GPT, ...).
std::vector<ListedPartition> ListPartitions(DiskIo& io, PartitionScheme& scheme,
                                            LabelTextConverter convert = &Utf16ToUtf8);

// BIOS disks by name: "hd0" is the disk the loader starts from (drive 0x80),
// "hd1" .. "hd7" the drives 0x81 .. 0x87. ParseDiskName takes any letter case.
inline constexpr unsigned kMaxBiosDisk = 7;
std::string DiskName(unsigned disk);
std::optional<unsigned> ParseDiskName(std::string_view name);

// A partition line of another disk: its name, a space and the line
// ("hd1  0:(NTFS, ...)"); disk 0 keeps the line as it is.
std::string DiskPartitionLine(unsigned disk, const std::string& line);

// The partitions of the other disks of the machine, in the order given (the
// BIOS's, as far as the caller knows it): the first path is hd1, the next
// hd2, up to hd7, each line with its disk's name in front; the partitions of
// a GPT are left out (the loader finds another disk's partitions in its MBR
// table only). A disk that cannot
// be opened or read keeps its number and adds the partitions it gave, or
// none; its problems are not reported (the list is an offer, not a need).
std::vector<ListedPartition> ListOtherDisksPartitions(const std::vector<std::string>& devicePaths,
                                                      LabelTextConverter convert = &Utf16ToUtf8);

// The partition number at the head of a partition line (after the disk name
// of another disk's line), or -1 when the text (of which the first 62
// characters are looked at) holds no digit before its end or a '/'.
std::int32_t ParsePartitionNumber(const std::string& text);

}  // namespace tolvin
