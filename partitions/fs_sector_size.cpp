#include "partitions/fs_sector_size.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/le_bytes.h"
#include "common/mbr_layout.h"
#include "partitions/fs_probe.h"

namespace tolvin {

namespace {

constexpr std::uint32_t kLargestSector = 4096;
constexpr std::size_t kBpbBytesPerSector = 0x0B;
constexpr std::size_t kExfatBytesPerSectorShift = 0x6C;

// The sector size a boot sector states; 0 when it is no FAT, NTFS or exFAT boot sector.
std::uint32_t StatedSectorSize(const std::uint8_t* boot) {
    if (std::memcmp(boot + 3, "EXFAT   ", 8) == 0) {
        const unsigned shift = boot[kExfatBytesPerSectorShift];
        return shift >= 9 && shift <= 12 ? 1u << shift : 0;
    }
    if (FatKindOfBootSector(boot) == kFsUnknown && !IsNtfsBootSector(boot)) return 0;
    return GetLe16(boot + kBpbBytesPerSector);
}

}  // namespace

std::uint32_t FileSystemSectorSizeMismatch(DiskIo& io) {
    const std::uint32_t inUse = io.disk.bytesPerSector;
    if (!io.disk.device || inUse == 0 || inUse > kLargestSector) return 0;
    // Never less than the 512 bytes the table and boot-sector readers look at.
    const std::size_t bufferBytes = std::max<std::size_t>(inUse, 512);
    std::vector<std::uint8_t> sector0(bufferBytes), boot(bufferBytes);
    if (!io.disk.device->Read(0, sector0.data(), 1)) return 0;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const PartitionEntry entry = PartitionEntryAt(sector0.data(), slot);
        if (entry.type == 0 || entry.lbaFirst.get() == 0) continue;
        for (std::uint32_t size = inUse; size <= kLargestSector; size *= 2) {
            const std::uint64_t lba = std::uint64_t{entry.lbaFirst.get()} * (size / inUse);
            if (!io.disk.device->Read(lba, boot.data(), 1)) continue;
            const std::uint32_t stated = StatedSectorSize(boot.data());
            if (stated == 0) continue;
            if (size == inUse && stated != inUse) return stated;
            if (size != inUse && stated == size) return stated;
            if (size == inUse) break;   // found where the size in use puts it, and agreeing
        }
    }
    return 0;
}

}  // namespace tolvin
