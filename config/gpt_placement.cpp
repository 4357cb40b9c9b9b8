#include "config/gpt_placement.h"

#include <algorithm>

#include "common/mbr_layout.h"
#include "config/installed_image.h"
#include "disk/sector_buffer.h"
#include "partitions/gpt_types.h"

namespace tolvin {

namespace {

DiskExtent Span(std::uint64_t first, std::uint64_t last, TextId what, std::uint32_t number = 0) {
    return {first, last >= first ? last - first + 1 : 0, what, number, true};
}

// The auxLba of the loader installed in sector 0, or 0 when there is none.
std::uint64_t InstalledAuxLba(const std::uint8_t* sector0) {
    const std::uint16_t version = DetectLoaderVersion(sector0);
    if (!IsLoaderInstalled(version)) return 0;
    const auto header = StoredHeader(sector0, version);
    return header ? header->auxLba.get() : 0;
}

// Of a BIOS boot partition, no more than its first sectors are looked at
// (and offered): 1 MiB of 512-byte sectors, room for many a loader.
constexpr std::uint64_t kBiosBootScanSectors = 2048;

// The LBA after what of a BIOS boot partition is offered.
std::uint64_t BiosBootOfferedEnd(const GptPartition& partition) {
    return partition.firstLba + std::min(partition.sectors(), kBiosBootScanSectors);
}

// A BIOS boot partition may take the loader when nothing else lives there:
// its first sectors are all zero, or the loader in sector 0 keeps its own there.
bool BiosBootPartitionFree(DiskIo& io, const GptPartition& partition, const std::uint8_t* sector0) {
    const std::uint64_t aux = InstalledAuxLba(sector0);
    const std::uint64_t end = BiosBootOfferedEnd(partition);
    if (aux >= partition.firstLba && aux < end) return true;
    constexpr std::uint32_t kChunk = 64;
    for (std::uint64_t lba = partition.firstLba; lba < end; lba += kChunk) {
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, end - lba));
        SectorBuffer chunk(io.disk, count);
        if (!ReadSectors(io, lba, chunk)) return false;
        if (std::any_of(chunk.data(), chunk.data() + chunk.size(), [](std::uint8_t b) { return b != 0; })) return false;
    }
    return true;
}

}  // namespace

GptLayout LayOutGpt(DiskIo& io, const std::uint8_t* sector0, const GptTable& gpt) {
    GptLayout layout;
    const std::uint64_t total = io.disk.device ? io.disk.device->Geometry().totalSectors : 0;
    const std::uint64_t diskLast = total != 0 ? total - 1 : ~std::uint64_t{0};
    if (gpt.copy != GptCopy::Primary) {
        layout.taken.push_back(Span(1, diskLast, gpt.found() ? kTextExtentGptPrimaryDamaged : kTextExtentGptUnsound));
        return layout;
    }
    const GptHeader& h = gpt.header;
    const std::uint64_t arrayEnd = std::max<std::uint64_t>(h.entriesLba.get() + gpt.arraySectors - 1, 1);
    layout.taken.push_back(Span(1, arrayEnd, kTextExtentGptPrimary));
    const std::uint64_t usableEnd = std::min(h.lastUsableLba.get(), diskLast);
    if (usableEnd < diskLast) layout.taken.push_back(Span(usableEnd + 1, diskLast, kTextExtentGptBackup));

    // The partitions in LBA order; the space before the first one is free.
    std::vector<const GptPartition*> byStart;
    for (const GptPartition& partition : gpt.partitions)
        if (partition.sectors() != 0) byStart.push_back(&partition);
    std::sort(byStart.begin(), byStart.end(), [](auto* a, auto* b) { return a->firstLba < b->firstLba; });
    const std::uint64_t firstStart = byStart.empty() ? usableEnd + 1 : byStart.front()->firstLba;
    if (firstStart > arrayEnd + 1)
        layout.free.push_back({Span(arrayEnd + 1, firstStart - 1, kTextExtentGptGap)});
    std::uint64_t next = firstStart;   // the first LBA after what is accounted for
    for (const GptPartition* partition : byStart) {
        if (partition->firstLba > next && next <= usableEnd)
            layout.taken.push_back(Span(next, std::min(partition->firstLba - 1, usableEnd), kTextExtentGptUnallocated));
        const auto number = static_cast<std::uint32_t>(partition->index);
        if (IsBiosBootType(partition->type) && BiosBootPartitionFree(io, *partition, sector0)) {
            const std::uint64_t end = BiosBootOfferedEnd(*partition);
            layout.free.push_back({Span(partition->firstLba, end - 1, kTextExtentBiosBootFree, number), true});
            if (end <= partition->lastLba) layout.taken.push_back(Span(end, partition->lastLba, kTextExtentGptPartition, number));
        } else
            layout.taken.push_back(Span(partition->firstLba, partition->lastLba, kTextExtentGptPartition, number));
        next = std::max(next, partition->lastLba + 1);
    }
    if (next <= usableEnd) layout.taken.push_back(Span(next, usableEnd, kTextExtentGptUnallocated));
    std::sort(layout.free.begin(), layout.free.end(),
              [](const auto& a, const auto& b) { return a.extent.first < b.extent.first; });
    return layout;
}

const GptFreeArea* FreeAreaOf(const GptLayout& layout, std::uint64_t lba, std::uint64_t count) {
    for (const GptFreeArea& area : layout.free)
        if (lba >= area.extent.first && lba - area.extent.first + count <= area.extent.count) return &area;
    return nullptr;
}

std::uint64_t PreferredGptAuxLba(const TargetDisk& disk, const LoaderHeader& header, const GptLayout& layout) {
    if (!LoaderSectorSize(disk.bytesPerSector)) return 0;
    const std::uint64_t written = ImageSectorCount(header.itemCount, disk.bytesPerSector) - 1;
    const auto accepted = AcceptedAuxLbas(disk, header, layout.taken);
    const auto acceptedAt = [&](std::uint64_t lba) {
        return std::any_of(accepted.begin(), accepted.end(), [&](const auto& r) { return lba >= r.first && lba <= r.second; });
    };
    // An empty BIOS boot partition is kept for boot code; the gap is the fallback.
    for (const bool biosBoot : {true, false})
        for (const GptFreeArea& area : layout.free)
            if (area.biosBoot == biosBoot && area.extent.count >= written && acceptedAt(area.extent.first))
                return area.extent.first;
    return 0;
}

void NameGptAuxArea(DiskIo& io, const std::uint8_t* sector0, const LoaderHeader& header, InstallPlan& plan) {
    if (!HasProtectiveEntry(sector0) || plan.imageSectors < 2) return;
    const GptLayout layout = LayOutGpt(io, sector0, ReadGpt(io));
    if (const GptFreeArea* area = FreeAreaOf(layout, header.auxLba.get(), plan.imageSectors - 1))
        plan.auxArea = area->extent;
}

void PlaceOnGptDisk(DiskIo& io, const std::uint8_t* sector0, const GptTable& gpt, LoaderHeader& header) {
    const GptLayout layout = LayOutGpt(io, sector0, gpt);
    if (const std::uint64_t lba = PreferredGptAuxLba(io.disk, header, layout); lba != 0) header.auxLba = lba;
}

}  // namespace tolvin
