#include "partitions/gpt_read.h"

#include <algorithm>
#include <cstring>

#include "common/crc32.h"
#include "disk/sector_buffer.h"
#include "partitions/gpt_types.h"

namespace tolvin {

namespace {

constexpr char kSignature[8] = {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};

bool EntrySizeValid(std::uint32_t size) {
    return size >= kGptMinEntrySize && size % kGptMinEntrySize == 0 && ((size / kGptMinEntrySize) & (size / kGptMinEntrySize - 1)) == 0;
}

std::uint64_t DiskSectors(const DiskIo& io) { return io.disk.device ? io.disk.device->Geometry().totalSectors : 0; }

// The header at lba, checked by itself.
GptFault ReadHeader(DiskIo& io, std::uint64_t lba, GptHeader& header) {
    SectorBuffer sector(io.disk);
    if (!ReadSectors(io, lba, sector)) return GptFault::Unreadable;
    header = LoadLayout<GptHeader>(sector.data());
    if (std::memcmp(header.signature.data(), kSignature, sizeof kSignature) != 0) return GptFault::NoSignature;
    const std::uint32_t size = header.headerSize.get();
    if (size < sizeof(GptHeader) || size > std::max<std::size_t>(io.disk.bytesPerSector, SectorBuffer::kMinSectorBytes))
        return GptFault::BadHeaderSize;
    std::vector<std::uint8_t> covered(sector.data(), sector.data() + size);
    std::fill_n(covered.begin() + offsetof(GptHeader, headerCrc), 4, 0);
    if (Crc32(covered.data(), covered.size()) != header.headerCrc.get()) return GptFault::HeaderCrc;
    if (header.myLba.get() != lba) return GptFault::WrongLba;
    const std::uint64_t arrayBytes = std::uint64_t{header.entryCount.get()} * header.entrySize.get();
    if (!EntrySizeValid(header.entrySize.get()) || header.entryCount.get() == 0 || arrayBytes > kMaxGptArrayBytes)
        return GptFault::BadEntryArray;
    const std::uint64_t total = DiskSectors(io);
    const std::uint64_t arraySectors = (arrayBytes + io.disk.bytesPerSector - 1) / io.disk.bytesPerSector;
    if (total != 0 && (header.entriesLba.get() >= total || total - header.entriesLba.get() < arraySectors))
        return GptFault::BadEntryArray;
    return GptFault::None;
}

// The header at lba and its entry array, into table when both are sound.
GptFault ReadCopy(DiskIo& io, std::uint64_t lba, GptCopy copy, GptTable& table) {
    GptHeader header{};
    if (const GptFault fault = ReadHeader(io, lba, header); fault != GptFault::None) return fault;
    const std::uint32_t entrySize = header.entrySize.get();
    const std::uint64_t arrayBytes = std::uint64_t{header.entryCount.get()} * entrySize;
    const std::uint32_t sectors = static_cast<std::uint32_t>((arrayBytes + io.disk.bytesPerSector - 1) / io.disk.bytesPerSector);
    SectorBuffer array(io.disk, sectors);
    if (!ReadSectors(io, header.entriesLba.get(), array)) return GptFault::EntriesUnreadable;
    if (Crc32(array.data(), arrayBytes) != header.entriesCrc.get()) return GptFault::EntriesCrc;

    table.copy = copy;
    table.headerLba = lba;
    table.header = header;
    table.arraySectors = sectors;
    table.partitions.clear();
    for (std::uint32_t i = 0; i < header.entryCount.get(); ++i) {
        const GptEntry entry = LoadLayout<GptEntry>(array.data() + std::size_t{i} * entrySize);
        if (IsUnusedGptType(entry.type)) continue;
        GptPartition partition;
        partition.index = i;
        partition.type = entry.type;
        partition.unique = entry.unique;
        partition.firstLba = entry.firstLba.get();
        partition.lastLba = entry.lastLba.get();
        partition.attributes = entry.attributes.get();
        for (const Le16& unit : entry.name) {
            if (unit.get() == 0) break;
            partition.name += static_cast<char16_t>(unit.get());
        }
        table.partitions.push_back(std::move(partition));
    }
    return GptFault::None;
}

}  // namespace

GptTable ReadGpt(DiskIo& io) {
    GptTable table;
    table.primaryFault = ReadCopy(io, kGptPrimaryHeaderLba, GptCopy::Primary, table);
    if (table.primaryFault == GptFault::None) return table;
    const std::uint64_t total = DiskSectors(io);
    if (total < 2) {
        table.backupFault = GptFault::Unreadable;
        return table;
    }
    table.backupFault = ReadCopy(io, total - 1, GptCopy::Backup, table);
    return table;
}

std::string GptFaultText(GptFault fault) {
    switch (fault) {
        case GptFault::None: return "sound";
        case GptFault::Unreadable: return "its header cannot be read";
        case GptFault::NoSignature: return "no GPT header signature";
        case GptFault::BadHeaderSize: return "the header size is impossible";
        case GptFault::HeaderCrc: return "the header's CRC-32 is wrong";
        case GptFault::WrongLba: return "the header names another LBA as its own";
        case GptFault::BadEntryArray: return "the entry array's size or place is impossible";
        case GptFault::EntriesUnreadable: return "the entry array cannot be read";
        case GptFault::EntriesCrc: return "the entry array's CRC-32 is wrong";
    }
    return "";
}

}  // namespace tolvin
