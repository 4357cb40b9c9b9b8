// Menu entries on a GPT disk. An entry that boots a partition's boot sector
// or a file on it names the partition by its index in the GPT entry array and
// carries the partition's start LBA in its lba field (unused by these sources
// otherwise), so that the loader can check at boot that the GPT entry still
// starts there. On an MBR disk these entries carry lba 0, as always.
#pragma once

#include <string>
#include <vector>

#include "app/texts.h"
#include "config/loader_image.h"
#include "disk/target_disk.h"
#include "partitions/gpt_read.h"
#include "partitions/partition_list.h"

namespace tolvin {

// True for an entry that boots a partition of a GPT (the marker above).
bool IsGptEntry(const BootEntry& entry);

// Sets the lba of each entry of rows 1 .. itemCount - 1 that boots a
// partition's boot sector or a file on it: the start of its GPT partition
// when gpt is given (the disk's sound GPT), else 0. Refuses, naming GPT and
// the entry, any entry that asks to activate or hide partitions on a GPT disk
// (whatever its source: sector 0 holds the protective table there) and one
// that names a partition the GPT does not have; the image is then unchanged.
Failure BindPartitionStarts(LoaderImage& image, const GptTable* gpt);

// The same for the target disk, whose sector 0 is given: its GPT is read
// when sector 0 holds a protective entry (read failures are reported through
// io; a GPT without a sound copy is refused).
Failure BindPartitionStarts(DiskIo& io, const std::uint8_t* sector0, LoaderImage& image);

// The partitions a first install makes entries for on a GPT disk: all but
// the BIOS boot partitions (they hold boot code, and may hold this loader's
// own sectors: nothing to boot), unless no other partition is left.
std::vector<ListedPartition> DefaultEntryPartitions(const std::vector<ListedPartition>& partitions);

}  // namespace tolvin
