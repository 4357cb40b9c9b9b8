#include "config/entry_partitions.h"

#include <algorithm>
#include <string>

namespace tolvin {

Failure CheckEntryPartitions(const LoaderImage& image, const std::vector<std::int32_t>& diskPartitions) {
    const unsigned rows = MenuItemCount(image.sector0.header);
    for (unsigned i = 1; i < rows; ++i) {
        const BootEntry& entry = image.entries[i - 1];
        if (entry.source == kSourceLba || entry.partitionNumber == kNoPartition) continue;
        if (EntryDisk(entry) != 0) continue;   // another disk's entry: checked against that disk (--disk)
        if (std::find(diskPartitions.begin(), diskPartitions.end(), entry.partitionNumber) != diskPartitions.end())
            continue;
        std::string numbers;
        for (const std::int32_t number : diskPartitions) numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
        return {kTextConfigNoSuchPartition, "entries[" + std::to_string(i - 1) + "].partitionNumber",
                numbers.empty() ? std::string("none") : numbers};
    }
    return {};
}

}  // namespace tolvin
