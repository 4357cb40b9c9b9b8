#include "partitions/fs_probe.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "common/ascii.h"
#include "common/le_bytes.h"
#include "common/mbr_layout.h"
#include "partitions/fat_layout.h"
#include "partitions/ntfs_layout.h"

namespace tolvin {

namespace {

constexpr std::uint8_t kShortJump = 0xEB;
// How many bytes of a name field are compared: the OEM name "NTFS", and the
// five letters of "ExFAT", "FAT12", "FAT16" and "FAT32".
constexpr std::size_t kNtfsNameLength = 4;
constexpr std::size_t kFsNameLength = 5;
// The largest FAT16 volume with probe code 0x04.
constexpr std::uint32_t kFat16SmallSectors = 65536;

// The fields of an ext2/3/4 superblock up to those the probe reads.
struct ExtSuperblock {
    std::array<std::uint8_t, 56> countsAndTimes;
    Le16 magic;
    std::array<std::uint8_t, 18> stateAndChecks;
    Le32 revision;
    std::array<std::uint8_t, 12> defaults;
    Le32 compatFeatures;
    Le32 incompatFeatures;
};
static_assert(sizeof(ExtSuperblock) == 100);
static_assert(offsetof(ExtSuperblock, magic) == 56);
static_assert(offsetof(ExtSuperblock, revision) == 76);
static_assert(offsetof(ExtSuperblock, compatFeatures) == 92);
static_assert(offsetof(ExtSuperblock, incompatFeatures) == 96);

// The ext superblock starts 1024 bytes into the partition: its third sector
// with 512-byte sectors, inside the first one with larger sectors.
constexpr std::uint32_t kSuperblockByte = 1024;
constexpr std::uint16_t kExtMagicValue = 0xEF53;
constexpr std::uint32_t kExtHasJournal = 0x0004;
// Features that only ext4 has: extents, 64-bit block numbers, flexible block groups.
constexpr std::uint32_t kExt4Only = 0x0040 | 0x0080 | 0x0200;

// The text of at most n bytes of a field (ending early at a zero byte)
// equals literal, letter case aside.
template <std::size_t N>
bool TextIs(const std::array<std::uint8_t, N>& field, std::size_t n, std::string_view literal) {
    std::size_t length = 0;
    while (length < n && length < N && field[length] != 0) ++length;
    return length == literal.size() && EqualsIgnoringAsciiCase(field.data(), literal.data(), length);
}

// Revision 0 knows no features: ext2. Otherwise ext4 by its own features,
// ext3 by its journal. (Extended attributes, which the tools give ext3
// volumes too, say nothing about the variant.)
ExtVariant ExtVariantOf(const ExtSuperblock& superblock) {
    if (superblock.revision.get() == 0) return kExt2;
    if (superblock.incompatFeatures.get() & kExt4Only) return kExt4;
    if (superblock.compatFeatures.get() & kExtHasJournal) return kExt3;
    return kExt2;
}

// What the boot sector tells by itself: a probe code, the type byte passed
// through (an NTFS or exFAT name behind the wrong jump), or nothing, when
// the ext superblock has to decide.
std::optional<ProbeResult> ProbeBootSector(const std::uint8_t* sector, std::uint32_t startLba, std::uint32_t typeByte) {
    const auto fat16 = LoadLayout<Fat16BootSector>(sector);
    const auto fat32 = LoadLayout<Fat32BootSector>(sector);
    const FatBpb& bpb = fat16.bpb;
    const ProbeResult passThrough{typeByte, false, kExt2};
    const bool shortJump = bpb.jump[0] == kShortJump;
    if (TextIs(bpb.oemName, kNtfsNameLength, "NTFS")) return shortJump ? ProbeResult{kProbeNtfs} : passThrough;
    if (TextIs(bpb.oemName, kFsNameLength, "ExFAT")) return shortJump ? ProbeResult{kProbeExfat} : passThrough;
    if (TextIs(fat32.fsType, kFsNameLength, "FAT32")) {
        const std::uint64_t end = std::uint64_t{startLba} + bpb.totalSectors32.get();
        return ProbeResult{startLba > kChsLimitSectors || end > kChsLimitSectors ? kProbeFat32Lba : kProbeFat32Chs};
    }
    if (TextIs(fat16.fsType, kFsNameLength, "FAT16")) {
        std::uint32_t total = bpb.totalSectors32.get();
        if (total == 0) total = bpb.totalSectors16.get();
        if (total <= kFat16SmallSectors) return ProbeResult{kProbeFat16Small};
        return ProbeResult{total <= kChsLimitSectors ? kProbeFat16 : kProbeFat16Lba};
    }
    if (TextIs(fat16.fsType, kFsNameLength, "FAT12")) return ProbeResult{kProbeFat12};
    return std::nullopt;
}

}  // namespace

ProbeResult ProbeFileSystem(DiskIo& io, std::uint32_t startLba, std::uint32_t typeByte) {
    SectorBuffer boot(io.disk);
    if (!ReadSectors(io, startLba, boot)) return {typeByte, false, kExt2};
    return ProbeFileSystem(io, startLba, typeByte, boot);
}

ProbeResult ProbeFileSystem(DiskIo& io, std::uint32_t startLba, std::uint32_t typeByte, const SectorBuffer& boot) {
    if (const auto verdict = ProbeBootSector(boot.data(), startLba, typeByte)) return *verdict;

    const ProbeResult passThrough{typeByte, false, kExt2};
    const std::size_t sectorBytes = std::max<std::size_t>(boot.bytesPerSector(), SectorBuffer::kMinSectorBytes);
    const std::uint32_t superblockSector = static_cast<std::uint32_t>(kSuperblockByte / sectorBytes);
    const std::size_t inSector = kSuperblockByte % sectorBytes;
    if (inSector + sizeof(ExtSuperblock) > sectorBytes) return passThrough;
    // With sectors of 2048 bytes and more the superblock lies in the boot sector.
    SectorBuffer other(io.disk);
    const SectorBuffer* holder = &boot;
    if (superblockSector != 0) {
        if (!ReadSectors(io, std::uint64_t{startLba} + superblockSector, other)) return passThrough;
        holder = &other;
    }
    const auto superblock = LoadLayout<ExtSuperblock>(holder->data() + inSector);
    if (superblock.magic.get() == kExtMagicValue) return {kProbeExt, true, ExtVariantOf(superblock)};
    return passThrough;
}

bool IsNtfsBootSector(const std::uint8_t* sector) {
    const auto boot = LoadLayout<NtfsBootSector>(sector);
    return boot.jump[0] == kShortJump && TextIs(boot.oemName, kNtfsNameLength, "NTFS");
}

FsKind FatKindOfBootSector(const std::uint8_t* sector) {
    const auto verdict = ProbeBootSector(sector, 0, 0);
    if (!verdict) return kFsUnknown;
    const FsKind kind = KindOfProbe(*verdict);
    return kind == kFsFat12 || kind == kFsFat16 || kind == kFsFat32 ? kind : kFsUnknown;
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
        case kTypeExtended:
        case kTypeExtendedLba: return kFsExtended;   // 0x85 is not among them
        default: return kFsUnknown;
    }
}

std::string FsKindName(FsKind kind, std::uint32_t typeByte) {
    static const char* const kNames[] = {nullptr, "FAT12", "FAT16", "FAT32", "NTFS",
                                         "ExFAT", "Ext2",  "Ext3",  "Ext4",  "Extend"};
    if (kind >= kFsFat12 && kind <= kFsExtended) return kNames[kind];
    char text[16];
    std::snprintf(text, sizeof text, "0x%.2X", static_cast<unsigned>(typeByte));
    return text;
}

}  // namespace tolvin
