#include "partitions/partition_walk.h"

#include <set>

#include "common/mbr_layout.h"
#include "disk/sector_buffer.h"

namespace tolvin {

namespace {

constexpr std::size_t kMbrSlots = 4;
constexpr std::int32_t kFirstLogicalNumber = 4;
constexpr std::size_t kEbrPartitionSlot = 0;
constexpr std::size_t kEbrLinkSlot = 1;
constexpr std::uint64_t kLargestLba = 0xFFFFFFFFu;
constexpr std::size_t kGptNameBytes = 128;   // as a volume label

bool IsExtendedType(std::uint8_t type) {
    return type == kTypeExtended || type == kTypeExtendedLba || type == kTypeExtendedLinux;
}

// The file system and label of one partition. Its boot sector is read once
// and handed to the probe and the label readers, so that a sector that
// cannot be read is reported once.
void Examine(DiskIo& io, LabelTextConverter convert, PartitionRecord& record) {
    if (record.firstLba > kLargestLba) return;   // the file-system readers address 32-bit sectors
    SectorBuffer boot(io.disk);
    if (!ReadSectors(io, record.firstLba, boot)) {
        record.kind = KindOfProbe({record.type, false, kExt2});
        return;
    }
    const auto start = static_cast<std::uint32_t>(record.firstLba);
    record.kind = KindOfProbe(ProbeFileSystem(io, start, record.type, boot));
    VolumeContext volume;
    volume.startLba = start;
    if (record.kind == kFsNtfs) {
        if (ReadNtfsParams(boot, volume)) ReadNtfsVolumeName(io, volume, record.label, convert);
    } else if (record.kind == kFsFat16 || record.kind == kFsFat32) {
        if (ReadFatParams(boot, volume)) record.label = ReadFatLabel(io, volume);
    }
}

class Walk {
public:
    // examine: read each partition for its file system and label; limit: the records kept.
    Walk(DiskIo& io, LabelTextConverter convert, bool examine, std::size_t limit)
        : io_(io), convert_(convert), examine_(examine), limit_(limit) {}

    PartitionWalkResult Run() {
        SectorBuffer sector(io_.disk);
        if (!ReadSectors(io_, 0, sector)) {
            End(WalkEnd::ReadError, 0);
            return std::move(result_);
        }
        std::uint32_t extBase = 0;
        for (std::size_t slot = 0; slot < kMbrSlots; ++slot) {
            const PartitionEntry entry = PartitionEntryAt(sector.data(), slot);
            if (entry.sectorCount.get() == 0 || entry.lbaFirst.get() == 0) continue;
            if (IsExtendedType(entry.type)) {
                extBase = entry.lbaFirst.get();   // a later extended entry replaces an earlier one
                continue;
            }
            if (entry.type == kTypeGptProtective) continue;
            Add(static_cast<std::int32_t>(slot), entry.lbaFirst.get(), entry.type, entry.sectorCount.get());
        }
        if (extBase != 0) WalkExtendedChain(extBase);
        if (HasProtectiveEntry(sector.data())) TakeGpt();
        return std::move(result_);
    }

private:
    void Add(std::int32_t number, std::uint32_t start, std::uint8_t type, std::uint32_t sectors) {
        PartitionRecord record{number, start, sectors, type, KindOfProbe({type, false, kExt2}), {}, {}};
        if (examine_) Examine(io_, convert_, record);
        result_.records.push_back(std::move(record));
    }

    // The GPT's partitions replace the MBR's records, which stay as the
    // hybrid MBR's view; without a sound GPT the MBR's records stay.
    void TakeGpt() {
        result_.gpt = ReadGpt(io_);
        if (!result_.gpt.found()) {
            result_.scheme = PartitionScheme::BrokenGpt;
            return;
        }
        result_.mbrView = std::move(result_.records);
        result_.records.clear();
        result_.scheme = result_.mbrView.empty() ? PartitionScheme::Gpt : PartitionScheme::Hybrid;
        End(WalkEnd::Done, 0);
        for (const GptPartition& partition : result_.gpt.partitions) {
            if (result_.records.size() >= limit_ || partition.index >= kGptNumberLimit)
                return End(WalkEnd::RecordLimit, partition.firstLba);
            PartitionRecord record{static_cast<std::int32_t>(partition.index), partition.firstLba, partition.sectors(),
                                   0, kFsUnknown, {}, GptRecordInfo{partition.type, {}}};
            if (examine_) {
                Examine(io_, convert_, record);
                record.gpt->name = convert_(partition.name, kGptNameBytes);
            }
            result_.records.push_back(std::move(record));
        }
    }

    void End(WalkEnd end, std::uint64_t lba) {
        result_.end = end;
        result_.endLba = lba;
    }

    // Follows the chain of extended boot records from extBase. Each EBR's
    // first entry is a logical partition (relative to the EBR), or, with
    // type 0x05, a link to a further EBR (relative to the EBR too); the
    // second entry links on, relative to extBase.
    void WalkExtendedChain(std::uint32_t extBase) {
        SectorBuffer sector(io_.disk);
        std::set<std::uint64_t> visited;
        std::uint64_t ebr = extBase;
        std::int32_t number = kFirstLogicalNumber;
        for (std::size_t step = 0; step < kMaxEbrSteps; ++step) {
            if (ebr > kLargestLba) return End(WalkEnd::OutOfRange, ebr);
            if (!visited.insert(ebr).second) return End(WalkEnd::Loop, ebr);
            if (!ReadSectors(io_, ebr, sector)) return End(WalkEnd::ReadError, ebr);
            result_.ebrLbas.push_back(ebr);
            const PartitionEntry first = PartitionEntryAt(sector.data(), kEbrPartitionSlot);
            if (first.type == kTypeExtended) {
                ebr += first.lbaFirst.get();
                continue;
            }
            const std::uint64_t start = ebr + first.lbaFirst.get();
            if (start > kLargestLba) return End(WalkEnd::OutOfRange, start);
            Add(number, static_cast<std::uint32_t>(start), first.type, first.sectorCount.get());
            const std::uint32_t link = PartitionEntryAt(sector.data(), kEbrLinkSlot).lbaFirst.get();
            if (link == 0) return;
            ebr = std::uint64_t{extBase} + link;
            if (result_.records.size() >= limit_) return End(WalkEnd::RecordLimit, ebr);
            ++number;
        }
        End(WalkEnd::TooLong, ebr);
    }

    DiskIo& io_;
    LabelTextConverter convert_;
    bool examine_;
    std::size_t limit_;
    PartitionWalkResult result_;
};

}  // namespace

PartitionWalkResult WalkPartitions(DiskIo& io, LabelTextConverter convert) {
    return Walk(io, convert, true, kMaxPartitionRecords).Run();
}

PartitionWalkResult WalkPartitionTables(DiskIo& io) { return Walk(io, nullptr, false, kMaxEbrSteps).Run(); }

}  // namespace tolvin
