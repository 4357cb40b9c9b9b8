#include "config/hide_mask.h"

namespace tolvin {

namespace {

// The bit of a partition, or 0 when its number does not fit the mask.
std::uint32_t BitOf(const ListedPartition& partition) {
    const std::int32_t number = partition.record.number;
    return number >= 0 && number < 32 ? 1u << number : 0;
}

}  // namespace

std::vector<ListedPartition> HideablePartitions(const std::vector<ListedPartition>& listed, unsigned entryDisk) {
    std::vector<ListedPartition> hideable;
    for (const ListedPartition& partition : listed)
        if (partition.disk == entryDisk) hideable.push_back(partition);
    return hideable;
}

std::vector<bool> PartitionsNamedByMask(const std::vector<ListedPartition>& partitions, std::uint32_t mask) {
    std::vector<bool> named;
    for (const ListedPartition& partition : partitions) named.push_back((BitOf(partition) & mask) != 0);
    return named;
}

std::uint32_t MaskOfCheckedPartitions(const std::vector<ListedPartition>& partitions,
                                      const std::vector<bool>& checked) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < partitions.size() && i < checked.size(); ++i)
        if (checked[i]) mask |= BitOf(partitions[i]);
    return mask;
}

}  // namespace tolvin
