#include "config/entry_disks.h"

#include <algorithm>
#include <string>

#include "partitions/partition_list.h"

namespace tolvin {

std::vector<unsigned> EntriesOfDisk(const LoaderImage& image, unsigned disk) {
    std::vector<unsigned> entries;
    for (unsigned i = 1; i < MenuItemCount(image.sector0.header); ++i)
        if (EntryDisk(image.entries[i - 1]) == disk) entries.push_back(i);
    return entries;
}

Failure CheckDiskEntries(const LoaderImage& image, unsigned disk, const PartitionWalkResult& walk) {
    for (const unsigned i : EntriesOfDisk(image, disk)) {
        const BootEntry& e = image.entries[i - 1];
        if (e.source != kSourcePbr && e.source != kSourceFile) continue;   // a run of sectors names no partition
        const std::string which =
            std::to_string(i) + " (" + DiskName(disk) + ", partition " + std::to_string(e.partitionNumber) + ")";
        const auto record = std::find_if(walk.records.begin(), walk.records.end(),
                                         [&](const PartitionRecord& r) { return r.number == e.partitionNumber; });
        if (record == walk.records.end()) {
            if (walk.end != WalkEnd::Done) continue;   // past where the walk could look: not known
            return {kTextEntryPartitionMissing, which};
        }
        if (record->gpt) return {kTextEntryOtherDiskGpt, which};
        if (e.source == kSourceFile && record->kind != kFsFat16 && record->kind != kFsFat32 && record->kind != kFsNtfs)
            return {kTextEntryFileSystemUnreadable, which};
    }
    return {};
}

}  // namespace tolvin
