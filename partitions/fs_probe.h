// Which file system a partition holds, judged from its own first sectors,
// with the partition-table type byte as the fallback.
#pragma once

#include <cstdint>
#include <string>

#include "disk/sector_buffer.h"
#include "disk/target_disk.h"

namespace tolvin {

// Codes shaped like partition types: what ProbeFileSystem answers.
inline constexpr std::uint32_t kProbeFat12 = 0x01;
inline constexpr std::uint32_t kProbeFat16Small = 0x04;    // at most 65536 sectors
inline constexpr std::uint32_t kProbeFat16 = 0x06;         // at most 16450560 sectors
inline constexpr std::uint32_t kProbeFat16Lba = 0x0E;      // larger
inline constexpr std::uint32_t kProbeFat32Chs = 0x0B;      // ends within the CHS limit
inline constexpr std::uint32_t kProbeFat32Lba = 0x0C;      // starts or ends beyond it
inline constexpr std::uint32_t kProbeNtfs = 0x07;
inline constexpr std::uint32_t kProbeExfat = 0x77;
inline constexpr std::uint32_t kProbeExt = 0x83;

// 1024 cylinders of 255 heads of 63 sectors: what CHS addressing can reach.
inline constexpr std::uint32_t kChsLimitSectors = 1024u * 255u * 63u;

enum FsKind : std::uint32_t {
    kFsUnknown = 0,
    kFsFat12 = 1,
    kFsFat16 = 2,
    kFsFat32 = 3,
    kFsNtfs = 4,
    kFsExfat = 5,
    kFsExt2 = 6,
    kFsExt3 = 7,
    kFsExt4 = 8,
    kFsExtended = 9,
};

enum ExtVariant : std::uint32_t { kExt2 = 0, kExt3 = 1, kExt4 = 2 };

struct ProbeResult {
    std::uint32_t code = 0;         // a probe code, or the type byte passed through
    bool extRecognised = false;     // code 0x83 came from an ext superblock
    ExtVariant extVariant = kExt2;  // meaningful when extRecognised
};

// Reads the partition's first sector and, when needed, its third. A failed
// read (already reported) answers with the type byte.
ProbeResult ProbeFileSystem(DiskIo& io, std::uint32_t startLba, std::uint32_t typeByte);
// The same with the partition's first sector already read into boot; only
// the ext superblock is read, when the boot sector tells nothing.
ProbeResult ProbeFileSystem(DiskIo& io, std::uint32_t startLba, std::uint32_t typeByte, const SectorBuffer& boot);

// The name of a kind: "FAT12" ... "Extend", or "0x%.2X" of the type byte
// for kind 0 (and any value outside the kinds).
std::string FsKindName(FsKind kind, std::uint32_t typeByte);

// The boot sector of an NTFS volume as the probe recognises it: the OEM
// name "NTFS" (any letter case) behind a short jump. sector holds 512 bytes.
bool IsNtfsBootSector(const std::uint8_t* sector);

// The FAT kind (FAT12, FAT16 or FAT32) that a boot sector of 512 bytes shows
// by itself, or kFsUnknown.
FsKind FatKindOfBootSector(const std::uint8_t* sector);

// The kind a probe result stands for. Type 0x83 without an ext superblock is kind 0.
FsKind KindOfProbe(const ProbeResult& probe);

}  // namespace tolvin
