#include "config/gpt_entries.h"

#include <algorithm>

#include "common/mbr_layout.h"
#include "partitions/gpt_types.h"

namespace tolvin {

namespace {

bool BootsPartition(const BootEntry& entry) {
    return entry.source == kSourcePbr || entry.source == kSourceFile;
}

}  // namespace

bool IsGptEntry(const BootEntry& entry) { return BootsPartition(entry) && entry.lba.get() != 0; }

Failure BindPartitionStarts(LoaderImage& image, const GptTable* gpt) {
    const unsigned rows = MenuItemCount(image.sector0.header);
    auto entries = image.entries;
    for (unsigned i = 1; i < rows; ++i) {
        BootEntry& entry = entries[i - 1];
        const std::string row = std::to_string(i);
        if (EntryDisk(entry) != 0) {   // another disk's partition: found in its own table at boot
            if (BootsPartition(entry)) entry.lba = 0;
            continue;
        }
        // Whatever the source: the table the flags would change is the protective one.
        if (gpt && (entry.flags & (kFlagActivate | kFlagHide))) return {kTextGptNoActivateHide, row};
        if (!BootsPartition(entry)) continue;
        entry.lba = 0;
        if (!gpt || entry.partitionNumber >= 0x80) continue;
        const auto partition = std::find_if(gpt->partitions.begin(), gpt->partitions.end(),
                                            [&](const GptPartition& p) { return p.index == entry.partitionNumber; });
        if (partition == gpt->partitions.end() || partition->firstLba == 0)
            return {kTextGptNoSuchPartition, row + " (" + std::to_string(entry.partitionNumber) + ")"};
        entry.lba = partition->firstLba;
    }
    image.entries = entries;
    return {};
}

Failure BindPartitionStarts(DiskIo& io, const std::uint8_t* sector0, LoaderImage& image) {
    if (!HasProtectiveEntry(sector0)) return BindPartitionStarts(image, nullptr);
    const GptTable gpt = ReadGpt(io);
    if (!gpt.found()) return {kTextGptUnreadable};
    return BindPartitionStarts(image, &gpt);
}

std::vector<ListedPartition> DefaultEntryPartitions(const std::vector<ListedPartition>& partitions) {
    std::vector<ListedPartition> kept;
    for (const ListedPartition& partition : partitions) {
        const auto& gpt = partition.record.gpt;
        if (!(gpt && IsBiosBootType(gpt->type))) kept.push_back(partition);
    }
    return kept.empty() ? partitions : kept;
}

}  // namespace tolvin
