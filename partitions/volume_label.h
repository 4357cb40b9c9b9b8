// Volume labels read straight from a partition's sectors: the label of a
// FAT12/16/32 volume (root directory first, boot sector as fallback) and the
// volume name of an NTFS volume (MFT record 3).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "disk/sector_buffer.h"
#include "disk/target_disk.h"
#include "partitions/fat_layout.h"
#include "partitions/fs_probe.h"

namespace tolvin {

// The partition under examination. All sector numbers kept here are relative
// to startLba, in units of the target disk's bytes per sector.
struct VolumeContext {
    std::uint32_t startLba = 0;
    std::uint32_t kind = 0;               // FsKind: 1 FAT12, 2 FAT16, 3 FAT32
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t reservedSectors = 0;
    std::uint32_t fatCount = 0;
    std::uint32_t rootEntries = 0;
    std::uint32_t fatSize = 0;            // sectors of one FAT
    std::uint32_t rootCluster = 0;
    std::array<std::uint8_t, kFatLabelBytes> bootLabel{};   // the boot sector's label field
    std::uint64_t mftStart = 0;           // first sector of the NTFS master file table
    std::uint32_t mftRecordSectors = 0;   // sectors that hold one MFT record, rounded up
    std::uint32_t mftRecordBytes = 0;
};

// The longest label kept, in bytes; a label buffer of 128 with its NUL.
inline constexpr std::size_t kMaxLabelBytes = 127;
// The MFT record is read into a scratch buffer of this size; larger records are not read.
inline constexpr std::size_t kMftScratchBytes = 16384;

// Converts a UTF-16 volume name to the text shown to the user, keeping only
// as many whole characters as fit in maxBytes.
using LabelTextConverter = std::string (*)(const std::u16string& name, std::size_t maxBytes);
std::string Utf16ToUtf8(const std::u16string& text, std::size_t maxBytes);
#ifdef _WIN32
// The system's ANSI code page, as the Windows program shows texts.
std::string Utf16ToAnsiCodePage(const std::u16string& text, std::size_t maxBytes);
#endif

// Reads the boot sector and, when its sectors hold FAT12, FAT16 or FAT32,
// fills the FAT fields of the context and returns true; otherwise the context
// is left as it was.
bool ReadFatParams(DiskIo& io, VolumeContext& volume);
// The same from the boot sector already read.
bool ReadFatParams(const SectorBuffer& boot, VolumeContext& volume);

std::uint32_t RootDirSectorCount(const VolumeContext& volume, std::uint32_t bytesPerSector);
std::uint32_t FirstDataSector(const VolumeContext& volume, std::uint32_t bytesPerSector);
std::uint32_t ClusterFirstSector(const VolumeContext& volume, std::uint32_t bytesPerSector, std::uint32_t cluster);
std::uint32_t RootDirFirstSector(const VolumeContext& volume, std::uint32_t bytesPerSector);

// The label entry of the root directory, or else the boot sector's label
// field (as ReadFatParams kept it), trailing blanks cut; empty when there is
// none. At most 2 MiB of the root directory are scanned; a request that
// cannot be read ends the scan and the boot sector's field is taken.
std::string ReadFatLabel(DiskIo& io, const VolumeContext& volume);

// Reads the NTFS boot sector into the context; returns the sectors per MFT
// record, or 0 when the boot sector cannot be read or describes no usable record size.
std::uint32_t ReadNtfsParams(DiskIo& io, VolumeContext& volume);
// The same from the boot sector already read.
std::uint32_t ReadNtfsParams(const SectorBuffer& boot, VolumeContext& volume);

// The volume name of MFT record 3, converted for display and cut to
// kMaxLabelBytes. Returns false (label untouched) when the record cannot be
// read or is damaged, or the name is missing or implausible.
bool ReadNtfsVolumeName(DiskIo& io, const VolumeContext& volume, std::string& label,
                        LabelTextConverter convert = &Utf16ToUtf8);

}  // namespace tolvin
