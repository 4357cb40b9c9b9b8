// Menu entries that boot from another BIOS disk than the one the loader
// starts from: which entries those are, and whether they can boot on that
// disk as its partition walk found it.
#pragma once

#include <vector>

#include "app/texts.h"
#include "config/loader_image.h"
#include "partitions/partition_walk.h"

namespace tolvin {

// The menu's entries (1-based, of the itemCount - 1 the menu shows) whose
// disk is `disk`.
std::vector<unsigned> EntriesOfDisk(const LoaderImage& image, unsigned disk);

// Checks the entries of `disk` against that disk's walk: an entry that boots
// a partition's boot sector or a file must name a partition of the walk that
// is not a GPT's (the loader finds another disk's partitions in its MBR table
// only), and a file must lie on FAT16, FAT32 or NTFS (a partition past the end of a walk
// that stopped early is not known, so not refused). The first problem, with the entry
// and its partition as the detail ("2 (hd1, partition 5)"); none when all fit.
Failure CheckDiskEntries(const LoaderImage& image, unsigned disk, const PartitionWalkResult& walk);

}  // namespace tolvin
