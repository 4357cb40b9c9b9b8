#include "partitions/fs_probe.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/le_bytes.h"

namespace tolvin {

namespace {

// Boot-sector fields.
constexpr std::size_t kJumpOpcode = 0;
constexpr std::size_t kOemName = 3;
constexpr std::size_t kTotalSectors16 = 19;
constexpr std::size_t kTotalSectors32 = 32;
constexpr std::size_t kFat16TypeText = 54;
constexpr std::size_t kFat32TypeText = 82;
constexpr std::uint8_t kShortJump = 0xEB;

// The ext superblock starts 1024 bytes into the partition: its third sector
// with 512-byte sectors, inside the first one with larger sectors.
constexpr std::uint32_t kSuperblockByte = 1024;
constexpr std::size_t kExtMagic = 56;
constexpr std::size_t kExtRevision = 76;
constexpr std::size_t kExtCompatFeatures = 92;
constexpr std::size_t kExtIncompatFeatures = 96;
constexpr std::uint16_t kExtMagicValue = 0xEF53;
constexpr std::uint32_t kExtHasJournal = 0x0004;
// Features that only ext4 has: extents, 64-bit block numbers, flexible block groups.
constexpr std::uint32_t kExt4Only = 0x0040 | 0x0080 | 0x0200;

// Smallest sector buffer: every field above lies in the first 512 bytes.
constexpr std::size_t kMinSectorBuffer = 512;

// The text of at most n bytes at offset k (ending early at a zero byte)
// equals literal, letter case aside.
bool TextIs(const std::uint8_t* sector, std::size_t k, std::size_t n, std::string_view literal) {
    std::size_t length = 0;
    while (length < n && sector[k + length] != 0) ++length;
    if (length != literal.size()) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(sector[k + i]) != std::tolower(static_cast<unsigned char>(literal[i]))) return false;
    }
    return true;
}

std::vector<std::uint8_t> SectorBuffer(const DiskIo& io) {
    return std::vector<std::uint8_t>(std::max<std::size_t>(io.disk.bytesPerSector, kMinSectorBuffer));
}

// Revision 0 knows no features: ext2. Otherwise ext4 by its own features,
// ext3 by its journal. (Extended attributes, which the tools give ext3
// volumes too, say nothing about the variant.)
ExtVariant ExtVariantOf(const std::uint8_t* superblock) {
    if (GetLe32(&superblock[kExtRevision]) == 0) return kExt2;
    if (GetLe32(&superblock[kExtIncompatFeatures]) & kExt4Only) return kExt4;
    if (GetLe32(&superblock[kExtCompatFeatures]) & kExtHasJournal) return kExt3;
    return kExt2;
}

}  // namespace

ProbeResult ProbeFileSystem(DiskIo& io, std::uint32_t startLba, std::uint32_t typeByte) {
    ProbeResult passThrough{typeByte, false, kExt2};
    std::vector<std::uint8_t> sector = SectorBuffer(io);
    if (!ReadSectors(io, startLba, sector.data(), 1)) return passThrough;

    const std::uint8_t* boot = sector.data();
    const bool shortJump = boot[kJumpOpcode] == kShortJump;
    if (TextIs(boot, kOemName, 4, "NTFS")) return shortJump ? ProbeResult{kProbeNtfs} : passThrough;
    if (TextIs(boot, kOemName, 5, "ExFAT")) return shortJump ? ProbeResult{kProbeExfat} : passThrough;
    if (TextIs(boot, kFat32TypeText, 5, "FAT32")) {
        const std::uint64_t end = std::uint64_t{startLba} + GetLe32(&sector[kTotalSectors32]);
        return {startLba > kChsLimitSectors || end > kChsLimitSectors ? kProbeFat32Lba : kProbeFat32Chs};
    }
    if (TextIs(boot, kFat16TypeText, 5, "FAT16")) {
        std::uint32_t total = GetLe32(&sector[kTotalSectors32]);
        if (total == 0) total = GetLe16(&sector[kTotalSectors16]);
        if (total <= 65536) return {kProbeFat16Small};
        return {total <= kChsLimitSectors ? kProbeFat16 : kProbeFat16Lba};
    }
    if (TextIs(boot, kFat16TypeText, 5, "FAT12")) return {kProbeFat12};

    const std::uint32_t sectorBytes = std::max<std::uint32_t>(io.disk.bytesPerSector, kMinSectorBuffer);
    const std::uint32_t superblockSector = kSuperblockByte / sectorBytes;
    const std::uint8_t* superblock = sector.data() + kSuperblockByte % sectorBytes;
    if (superblock + kExtIncompatFeatures + 4 > sector.data() + sector.size()) return passThrough;
    if (!ReadSectors(io, std::uint64_t{startLba} + superblockSector, sector.data(), 1)) return passThrough;
    if (GetLe16(&superblock[kExtMagic]) == kExtMagicValue) return {kProbeExt, true, ExtVariantOf(superblock)};
    return passThrough;
}

bool IsNtfsBootSector(const std::uint8_t* sector) {
    return sector[kJumpOpcode] == kShortJump && TextIs(sector, kOemName, 4, "NTFS");
}

FsKind KindOfProbe(const ProbeResult& probe) {
    switch (probe.code) {
        case kProbeNtfs: return kFsNtfs;
        case kProbeExfat: return kFsExfat;
        case kProbeFat12: return kFsFat12;
        case kProbeFat16Small:
        case kProbeFat16:
        case kProbeFat16Lba: return kFsFat16;
        case kProbeFat32Chs:
        case kProbeFat32Lba: return kFsFat32;
        case kProbeExt: return probe.extRecognised ? static_cast<FsKind>(std::uint32_t{kFsExt2} + std::uint32_t{probe.extVariant}) : kFsUnknown;
        case 0x05:
        case 0x0F: return kFsExtended;
        default: return kFsUnknown;
    }
}

FsKind ClassifyFileSystem(DiskIo& io, std::uint32_t startLba, std::uint32_t typeByte) {
    return KindOfProbe(ProbeFileSystem(io, startLba, typeByte));
}

FsKind FileSystemName(DiskIo& io, std::uint32_t startLba, std::uint32_t typeByte, std::string& name) {
    static const char* const kNames[] = {nullptr, "FAT12", "FAT16", "FAT32", "NTFS",
                                         "ExFAT", "Ext2",  "Ext3",  "Ext4",  "Extend"};
    const FsKind kind = ClassifyFileSystem(io, startLba, typeByte);
    if (kind >= 1 && kind <= 9) {
        name = kNames[kind];
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "0x%.2X", static_cast<unsigned>(typeByte));
        name = text;
    }
    return kind;
}

}  // namespace tolvin
