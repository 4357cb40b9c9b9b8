// Whether the partitions a configuration's entries boot are on the disk.
#pragma once

#include <cstdint>
#include <vector>

#include "app/texts.h"
#include "config/loader_image.h"

namespace tolvin {

// Refuses (kTextConfigNoSuchPartition, detail "entries[i].partitionNumber",
// the numbers the disk has as the text after it) the first entry whose
// partitionNumber is not among the disk's partition numbers. An entry that
// boots a run of sectors needs no partition, an entry that names none is
// left to the loader, and an entry of another disk is not this disk's.
Failure CheckEntryPartitions(const LoaderImage& image, const std::vector<std::int32_t>& diskPartitions);

}  // namespace tolvin
