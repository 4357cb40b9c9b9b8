#include "disk/disk_check.h"

#include <algorithm>
#include <vector>

#include "boot/blobs.h"
#include "common/le_bytes.h"
#include "common/mbr_layout.h"

namespace tolvin {

namespace {

constexpr std::size_t kMbrBytes = 512;
constexpr std::uint8_t kBootActive = 0x80;
constexpr std::uint8_t kBootInactive = 0x00;

// Sector 0 is read and built in buffers of kMaxMbrSectorBytes; a sector that
// is larger, or too small to hold a partition table, is refused with a message.
// With no disk selected there is no size to judge: the read that follows
// reports the open failure instead.
bool SectorSizeFits(DiskIo& io) {
    if (!io.disk.device) return true;
    const std::uint32_t bytes = io.disk.bytesPerSector;
    if (bytes >= kMbrBytes && bytes <= kMaxMbrSectorBytes) return true;
    io.reporter.Error(FormatText(MessageText(kTextSectorSizeRefused, io.language), bytes));
    return false;
}

}  // namespace

std::uint32_t CheckDiskState(DiskIo& io) {
    if (!SectorSizeFits(io)) return kDiskStateNoTable;
    std::vector<std::uint8_t> sector(kMaxMbrSectorBytes);
    if (!ReadSectors(io, 0, sector.data(), 1)) return kDiskStateNoTable;
    std::uint32_t smallest = kDiskStateNoTable;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const PartitionEntry entry = PartitionEntryAt(sector.data(), slot);
        if (entry.status != kBootInactive && entry.status != kBootActive) return kDiskStateInvalidTable;
        const std::uint32_t start = entry.lbaFirst.get();
        if (start != 0 && start < smallest) smallest = start;
    }
    return smallest;
}

bool RebuildMbr(DiskIo& io, std::span<const std::uint8_t> program) {
    if (!SectorSizeFits(io)) return false;
    if (!io.reporter.Question(MessageText(kTextRebuildQuestion, io.language))) return false;
    const DiskWriteScope writing(io);   // from the read to the read-back
    if (!writing.held()) return false;
    const std::uint32_t sectorBytes = io.disk.bytesPerSector;
    std::vector<std::uint8_t> current(sectorBytes);
    if (!ReadSectors(io, 0, current.data(), 1)) return false;

    if (program.size() != kMbrBytes) {
        io.reporter.Error(MessageText(kTextInvalidResource, io.language));
        return false;
    }
    std::vector<std::uint8_t> rebuilt(sectorBytes, 0);
    std::copy(program.begin(), program.end(), rebuilt.begin());
    // Disk signature, the two bytes after it, the table and the old boot signature.
    std::copy(current.begin() + kMbrDiskSignatureOffset, current.begin() + kMbrBytes,
              rebuilt.begin() + kMbrDiskSignatureOffset);
    rebuilt[kMbrBootSignatureOffset] = 0x55;
    rebuilt[kMbrBootSignatureOffset + 1] = 0xAA;

    if (!WriteSectors(io, 0, rebuilt.data(), 1)) return false;
    std::vector<std::uint8_t> check(sectorBytes);
    if (!ReadSectors(io, 0, check.data(), 1)) return false;
    if (check != rebuilt) {
        io.reporter.Error(MessageText(kTextMbrVerifyFailed, io.language));
        return false;
    }
    io.reporter.Information(MessageText(kTextMbrRebuilt, io.language));
    return true;
}

bool RebuildMbr(DiskIo& io) { return RebuildMbr(io, ConventionalMbrBlob()); }

}  // namespace tolvin
