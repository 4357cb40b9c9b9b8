// The NTFS on-disk records that the probe and the volume-name reader use:
// the boot sector, the header of an MFT (FILE) record and the header of a
// resident attribute. All little-endian, made of bytes and LeUint fields
// only, so the offsets asserted below are the on-disk offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/le_bytes.h"

namespace tolvin {

struct NtfsBootSector {
    std::array<std::uint8_t, 3> jump;
    std::array<std::uint8_t, 8> oemName;          // "NTFS    "
    Le16 bytesPerSector;
    std::uint8_t sectorsPerCluster;
    std::array<std::uint8_t, 7> unused0;
    std::uint8_t media;
    std::array<std::uint8_t, 2> unused1;
    Le16 sectorsPerTrack;
    Le16 heads;
    Le32 hiddenSectors;
    std::array<std::uint8_t, 8> unused2;
    Le64 totalSectors;
    Le64 mftCluster;                              // first cluster of the master file table
    Le64 mftMirrorCluster;
    // The size of an MFT record: up to 0x80 a number of clusters, above it
    // 2^(256 - value) bytes (0xF6: 1024 bytes).
    std::uint8_t recordSize;
    std::array<std::uint8_t, 3> unused3;
    std::uint8_t indexBufferSize;
    std::array<std::uint8_t, 3> unused4;
    Le64 serialNumber;
    Le32 checksum;
};
static_assert(sizeof(NtfsBootSector) == 84);
static_assert(offsetof(NtfsBootSector, oemName) == 3);
static_assert(offsetof(NtfsBootSector, sectorsPerCluster) == 13);
static_assert(offsetof(NtfsBootSector, totalSectors) == 40);
static_assert(offsetof(NtfsBootSector, mftCluster) == 48);
static_assert(offsetof(NtfsBootSector, recordSize) == 64);
static_assert(offsetof(NtfsBootSector, serialNumber) == 72);

inline constexpr std::uint8_t kNtfsLargestClusterCount = 0x80;   // recordSize above this: a power of two of bytes

struct NtfsRecordHeader {
    std::array<std::uint8_t, 4> signature;        // "FILE"
    Le16 updateSequenceOffset;                    // where the update sequence array lies in the record
    Le16 updateSequenceCount;                     // its length in words, the sequence number included
    Le64 logSequenceNumber;
    Le16 sequenceNumber;
    Le16 linkCount;
    Le16 firstAttribute;                          // offset of the first attribute
    Le16 flags;
    Le32 usedBytes;
    Le32 allocatedBytes;
    Le64 baseRecord;
    Le16 nextAttributeId;
};
static_assert(sizeof(NtfsRecordHeader) == 42);
static_assert(offsetof(NtfsRecordHeader, updateSequenceOffset) == 4);
static_assert(offsetof(NtfsRecordHeader, updateSequenceCount) == 6);
static_assert(offsetof(NtfsRecordHeader, firstAttribute) == 20);

// The update sequence protects the last word of every stride of this many
// bytes of a multi-sector record.
inline constexpr std::size_t kNtfsFixupStride = 512;

// The start that every attribute has, resident or not.
struct NtfsAttributeStart {
    Le32 type;                                    // 0xFFFFFFFF ends the list
    Le32 length;                                  // of the whole attribute
};
static_assert(sizeof(NtfsAttributeStart) == 8);

// A resident attribute's header; the value follows it when the attribute
// has no name.
struct NtfsResidentAttribute {
    NtfsAttributeStart start;
    std::uint8_t nonResident;
    std::uint8_t nameLength;
    Le16 nameOffset;
    Le16 flags;
    Le16 attributeId;
    Le32 valueLength;
    Le16 valueOffset;
    std::uint8_t indexed;
    std::uint8_t padding;
};
static_assert(sizeof(NtfsResidentAttribute) == 24);
static_assert(offsetof(NtfsResidentAttribute, valueLength) == 16);
static_assert(offsetof(NtfsResidentAttribute, valueOffset) == 20);

inline constexpr std::uint32_t kNtfsAttrVolumeName = 0x60;
inline constexpr std::uint32_t kNtfsAttrEnd = 0xFFFFFFFF;
inline constexpr std::uint32_t kNtfsVolumeRecord = 3;   // MFT record that holds the volume name

}  // namespace tolvin
