#include "partitions/partition_list.h"

#include <cstdio>
#include <set>
#include <vector>

#include "disk/disk_text.h"
#include "partitions/fs_probe.h"
#include "common/mbr_layout.h"

namespace tolvin {

namespace {

constexpr std::size_t kMinSectorBuffer = 512;
constexpr std::size_t kParsedTextLength = 62;
constexpr std::int32_t kFirstLogicalNumber = 4;
constexpr std::size_t kEbrLinkSlot = 1;

bool IsExtendedType(std::uint8_t type) {
    return type == kTypeExtended || type == kTypeExtendedLba || type == kTypeExtendedLinux;
}

struct PartitionWalk {
    DiskIo& io;
    LabelTextConverter convert;
    std::vector<std::string> lines;

    bool Full() const { return lines.size() >= kMaxPartitionLines; }

    std::string LabelOf(FsKind kind, std::uint32_t start) {
        VolumeContext volume;
        volume.startLba = start;
        std::string label;
        if (kind == kFsNtfs) {
            if (ReadNtfsParams(io, volume)) ReadNtfsVolumeName(io, volume, label, convert);
        } else if (kind == kFsFat16 || kind == kFsFat32) {
            if (ReadFatParams(io, volume)) label = ReadFatLabel(io, volume);
        }
        return label;
    }

    void AddLine(std::int32_t number, std::uint32_t start, std::uint8_t type, std::uint32_t sectors) {
        std::string name;
        const FsKind kind = FileSystemName(io, start, type, name);
        std::string size = FormatDiskSize(sectors, io.disk.bytesPerSector, true);
        const std::string label = LabelOf(kind, start);
        if (!label.empty()) size += ", " + label;
        char head[32];
        std::snprintf(head, sizeof head, "%2d:(%5s, ", static_cast<int>(number), name.c_str());
        lines.push_back(head + size + ")");
    }

    // Follows the chain of extended boot records from extBase. Each EBR's
    // first entry is a logical partition (relative to the EBR), or, with
    // type 0x05, a link to a further EBR (relative to the EBR too); the
    // second entry links on, relative to extBase.
    void WalkExtendedChain(std::uint32_t extBase) {
        std::vector<std::uint8_t> sector(std::max<std::size_t>(io.disk.bytesPerSector, kMinSectorBuffer));
        std::set<std::uint64_t> visited;
        std::uint64_t ebr = extBase;
        std::int32_t number = kFirstLogicalNumber;
        for (std::size_t step = 0; step < kMaxEbrSteps; ++step) {
            if (ebr > 0xFFFFFFFFu || !visited.insert(ebr).second) return;
            if (!ReadSectors(io, ebr, sector.data(), 1)) return;
            const PartitionEntry first = PartitionEntryAt(sector.data(), 0);
            if (first.type == kTypeExtended) {
                ebr += first.lbaFirst.get();
                continue;
            }
            const std::uint64_t start = ebr + first.lbaFirst.get();
            if (start > 0xFFFFFFFFu) return;
            AddLine(number, static_cast<std::uint32_t>(start), first.type, first.sectorCount.get());
            if (Full()) return;
            const std::uint32_t link = PartitionEntryAt(sector.data(), kEbrLinkSlot).lbaFirst.get();
            if (link == 0) return;
            ebr = std::uint64_t{extBase} + link;
            ++number;
        }
    }
};

}  // namespace

std::vector<std::string> ListPartitions(DiskIo& io, LabelTextConverter convert) {
    std::vector<std::uint8_t> sector0(std::max<std::size_t>(io.disk.bytesPerSector, kMinSectorBuffer));
    if (!ReadSectors(io, 0, sector0.data(), 1)) return {};
    PartitionWalk walk{io, convert, {}};
    std::uint32_t extBase = 0;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const PartitionEntry entry = PartitionEntryAt(sector0.data(), slot);
        if (entry.sectorCount.get() == 0 || entry.lbaFirst.get() == 0) continue;
        if (IsExtendedType(entry.type)) {
            extBase = entry.lbaFirst.get();   // a later extended entry replaces an earlier one
            continue;
        }
        if (entry.type == kTypeGptProtective) continue;
        walk.AddLine(static_cast<std::int32_t>(slot), entry.lbaFirst.get(), entry.type, entry.sectorCount.get());
    }
    if (extBase != 0 && !walk.Full()) walk.WalkExtendedChain(extBase);
    return walk.lines;
}

std::int32_t ParsePartitionNumber(const std::string& text) {
    const std::string head = text.substr(0, kParsedTextLength);
    std::size_t i = 0;
    while (i < head.size() && head[i] != '/' && !(head[i] >= '0' && head[i] <= '9')) ++i;
    if (i == head.size() || head[i] == '/') return -1;
    std::size_t end = i;
    while (end < head.size() && head[end] >= '0' && head[end] <= '9') ++end;
    return static_cast<std::int32_t>(ParseDecimal(head.substr(i, end - i)));
}

std::uint32_t ParseDecimal(const std::string& digits) {
    std::uint32_t value = 0;
    for (char c : digits) value = value * 10 + static_cast<std::uint32_t>(static_cast<unsigned char>(c) - 0x30);
    return value;
}

}  // namespace tolvin
