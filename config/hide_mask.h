// Which listed partitions a HideMask names: bit n stands for the partition
// whose PartitionNumber is n. The hidden-partition dialog shows the
// partitions' lines with check boxes and builds the mask back from the
// checked ones.
#pragma once

#include <cstdint>
#include <vector>

#include "partitions/partition_list.h"

namespace tolvin {

using HideMask = std::uint16_t;

// The partitions an entry's mask can name: those of the disk the entry boots
// from (the loader hides and shows the partitions of that disk's tables), in
// the order given.
std::vector<ListedPartition> HideablePartitions(const std::vector<ListedPartition>& listed, unsigned entryDisk);

// For each partition, whether the mask names it; a number of 32 and up is
// never named.
std::vector<bool> PartitionsNamedByMask(const std::vector<ListedPartition>& partitions, std::uint32_t mask);

// The mask (32 bits; an entry stores the low 16) of the checked partitions;
// a number of 32 and up sets nothing.
std::uint32_t MaskOfCheckedPartitions(const std::vector<ListedPartition>& partitions,
                                      const std::vector<bool>& checked);

}  // namespace tolvin
