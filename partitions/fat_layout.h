// The FAT on-disk records that the probe and the label reader use: the boot
// sector with its BIOS parameter block (the part that FAT12, FAT16 and FAT32
// share, then the FAT12/16 or the FAT32 extension), and the 32-byte directory
// entry. All little-endian, made of bytes and LeUint fields only, so the
// offsets asserted below are the on-disk offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/le_bytes.h"

namespace tolvin {

// Bytes 0 to 35 of every FAT boot sector.
struct FatBpb {
    std::array<std::uint8_t, 3> jump;     // a short jump (0xEB xx 0x90) or a near one (0xE9 xx xx)
    std::array<std::uint8_t, 8> oemName;
    Le16 bytesPerSector;
    std::uint8_t sectorsPerCluster;
    Le16 reservedSectors;
    std::uint8_t fatCount;
    Le16 rootEntries;                     // 0 on FAT32
    Le16 totalSectors16;                  // 0 when the total needs 32 bits
    std::uint8_t media;
    Le16 fatSize16;                       // sectors of one FAT; 0 on FAT32
    Le16 sectorsPerTrack;
    Le16 heads;
    Le32 hiddenSectors;
    Le32 totalSectors32;
};
static_assert(sizeof(FatBpb) == 36);
static_assert(offsetof(FatBpb, oemName) == 3);
static_assert(offsetof(FatBpb, bytesPerSector) == 11);
static_assert(offsetof(FatBpb, sectorsPerCluster) == 13);
static_assert(offsetof(FatBpb, reservedSectors) == 14);
static_assert(offsetof(FatBpb, fatCount) == 16);
static_assert(offsetof(FatBpb, rootEntries) == 17);
static_assert(offsetof(FatBpb, totalSectors16) == 19);
static_assert(offsetof(FatBpb, fatSize16) == 22);
static_assert(offsetof(FatBpb, totalSectors32) == 32);

inline constexpr std::size_t kFatLabelBytes = 11;

// FAT12 and FAT16: the extended parameters that follow the common block.
struct Fat16BootSector {
    FatBpb bpb;
    std::uint8_t driveNumber;
    std::uint8_t reserved;
    std::uint8_t extendedSignature;       // 0x29: the three fields below are present
    Le32 volumeId;
    std::array<std::uint8_t, kFatLabelBytes> label;
    std::array<std::uint8_t, 8> fsType;   // "FAT12   ", "FAT16   "
};
static_assert(sizeof(Fat16BootSector) == 62);
static_assert(offsetof(Fat16BootSector, label) == 43);
static_assert(offsetof(Fat16BootSector, fsType) == 54);

// FAT32: its own extension in the same place.
struct Fat32BootSector {
    FatBpb bpb;
    Le32 fatSize32;
    Le16 extFlags;
    Le16 fsVersion;
    Le32 rootCluster;
    Le16 fsInfoSector;
    Le16 backupBootSector;
    std::array<std::uint8_t, 12> reserved;
    std::uint8_t driveNumber;
    std::uint8_t reserved1;
    std::uint8_t extendedSignature;
    Le32 volumeId;
    std::array<std::uint8_t, kFatLabelBytes> label;
    std::array<std::uint8_t, 8> fsType;   // "FAT32   "
};
static_assert(sizeof(Fat32BootSector) == 90);
static_assert(offsetof(Fat32BootSector, fatSize32) == 36);
static_assert(offsetof(Fat32BootSector, rootCluster) == 44);
static_assert(offsetof(Fat32BootSector, label) == 71);
static_assert(offsetof(Fat32BootSector, fsType) == 82);

// The root directory of FAT12 and FAT16 begins at cluster 2's place; FAT32
// names its root cluster.
inline constexpr std::uint32_t kFatFirstCluster = 2;

struct FatDirEntry {
    std::array<std::uint8_t, 11> name;    // 8.3 name, or the label; byte 0 also marks the entry's state
    std::uint8_t attributes;
    std::uint8_t ntReserved;
    std::uint8_t createTimeTenths;
    Le16 createTime;
    Le16 createDate;
    Le16 accessDate;
    Le16 firstClusterHigh;
    Le16 writeTime;
    Le16 writeDate;
    Le16 firstClusterLow;
    Le32 fileSize;
};
static_assert(sizeof(FatDirEntry) == 32);
static_assert(offsetof(FatDirEntry, attributes) == 11);
static_assert(offsetof(FatDirEntry, firstClusterLow) == 26);

// The first name byte of a directory entry.
inline constexpr std::uint8_t kDirEntryEnd = 0x00;      // this entry and all after it are free
inline constexpr std::uint8_t kDirEntryDeleted = 0xE5;
inline constexpr std::uint8_t kDirEntryEscapedE5 = 0x05;   // a name that really begins with 0xE5

inline constexpr std::uint8_t kFatAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kFatAttrLongName = 0x0F;     // exactly this value: a long-name entry

}  // namespace tolvin
