#include "partitions/volume_label.h"

#include <algorithm>
#include <vector>

#include "common/le_bytes.h"
#include "common/text_helpers.h"

namespace tolvin {

namespace {

// FAT boot-sector fields.
constexpr std::size_t kSectorsPerCluster = 13;
constexpr std::size_t kReservedSectors = 14;
constexpr std::size_t kFatCount = 16;
constexpr std::size_t kRootEntries = 17;
constexpr std::size_t kFatSize16 = 22;
constexpr std::size_t kFatSize32 = 36;
constexpr std::size_t kRootCluster32 = 44;
constexpr std::size_t kLabelField16 = 43;
constexpr std::size_t kLabelField32 = 71;
constexpr std::size_t kLabelLength = 11;
constexpr std::uint32_t kFat16RootCluster = 2;

// FAT directory entries.
constexpr std::size_t kDirEntryBytes = 32;
constexpr std::size_t kDirAttributes = 11;
constexpr std::uint8_t kEntryDeleted = 0xE5;
constexpr std::uint8_t kEntryEnd = 0x00;
constexpr std::uint8_t kAttrLongName = 0x0F;
constexpr std::uint8_t kAttrVolumeLabel = 0x08;

// NTFS boot sector and MFT record.
constexpr std::size_t kNtfsMftCluster = 48;
constexpr std::size_t kNtfsRecordSize = 64;
constexpr std::uint32_t kVolumeRecord = 3;          // MFT record of the volume name
constexpr std::size_t kRecordFixupOffset = 4;       // offset of the update sequence array
constexpr std::size_t kRecordFixupCount = 6;        // its length in words, the sequence number included
constexpr std::size_t kRecordFirstAttribute = 20;
constexpr std::size_t kFixupStride = 512;           // fix-ups protect the last word of every 512 bytes
constexpr std::size_t kAttrLength = 4;
constexpr std::size_t kAttrValueLength = 16;
constexpr std::size_t kAttrValue = 24;
constexpr std::uint32_t kAttrVolumeName = 0x60;
constexpr std::uint32_t kAttrEndMarker = 0xFFFFFFFF;
constexpr std::size_t kMaxNameValueBytes = 256;

constexpr std::size_t kMinSectorBuffer = 512;

std::vector<std::uint8_t> SectorBuffer(const DiskIo& io, std::size_t sectors = 1) {
    return std::vector<std::uint8_t>(sectors * std::max<std::size_t>(io.disk.bytesPerSector, kMinSectorBuffer));
}

// An 11-byte label field, ending early at a zero byte, trailing blanks cut.
std::string LabelText(const std::uint8_t* field) {
    std::size_t length = 0;
    while (length < kLabelLength && field[length] != 0) ++length;
    return CutTrailingBlanks(std::string(reinterpret_cast<const char*>(field), length));
}

// Applies the update-sequence fix-ups of a multi-sector record in place:
// the last word of every 512-byte stride was replaced on disk by the
// sequence number and is restored from the array. False when the array
// does not fit the record or a stride does not carry the sequence number
// (a torn or damaged record).
bool ApplyFixups(std::uint8_t* record, std::size_t recordBytes) {
    const std::size_t arrayOffset = GetLe16(record + kRecordFixupOffset);
    const std::size_t words = GetLe16(record + kRecordFixupCount);
    if (words < 2 || arrayOffset + 2 * words > recordBytes || (words - 1) * kFixupStride > recordBytes) return false;
    const std::uint16_t sequence = GetLe16(record + arrayOffset);
    for (std::size_t i = 1; i < words; ++i) {
        std::uint8_t* last = record + i * kFixupStride - 2;
        if (GetLe16(last) != sequence) return false;
        PutLe16(last, GetLe16(record + arrayOffset + 2 * i));
    }
    return true;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf16ToUtf8(const std::u16string& text, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;   // a lone surrogate
        }
        std::string next;
        AppendUtf8(next, cp);
        if (out.size() + next.size() > maxBytes) break;
        out += next;
    }
    return out;
}

bool ReadFatParams(DiskIo& io, VolumeContext& volume) {
    std::vector<std::uint8_t> boot = SectorBuffer(io);
    if (!ReadSectors(io, volume.startLba, boot.data(), 1)) return false;
    const FsKind kind = ClassifyFileSystem(io, volume.startLba, 0);
    if (kind != kFsFat12 && kind != kFsFat16 && kind != kFsFat32) return false;
    volume.kind = kind;
    volume.sectorsPerCluster = boot[kSectorsPerCluster];
    volume.reservedSectors = GetLe16(&boot[kReservedSectors]);
    volume.fatCount = boot[kFatCount];
    volume.rootEntries = GetLe16(&boot[kRootEntries]);
    volume.fatSize = kind == kFsFat32 ? GetLe32(&boot[kFatSize32]) : GetLe16(&boot[kFatSize16]);
    volume.rootCluster = kind == kFsFat32 ? GetLe32(&boot[kRootCluster32]) : kFat16RootCluster;
    return true;
}

std::uint32_t RootDirSectorCount(const VolumeContext& volume, std::uint32_t bytesPerSector) {
    if (volume.kind == kFsFat32 || bytesPerSector == 0) return 0;
    return (volume.rootEntries * 32 + bytesPerSector - 1) / bytesPerSector;
}

std::uint32_t FirstDataSector(const VolumeContext& volume, std::uint32_t bytesPerSector) {
    return volume.reservedSectors + volume.fatCount * volume.fatSize + RootDirSectorCount(volume, bytesPerSector);
}

std::uint32_t ClusterFirstSector(const VolumeContext& volume, std::uint32_t bytesPerSector, std::uint32_t cluster) {
    return (cluster - 2) * volume.sectorsPerCluster + FirstDataSector(volume, bytesPerSector);
}

std::uint32_t RootDirFirstSector(const VolumeContext& volume, std::uint32_t bytesPerSector) {
    if (volume.kind == kFsFat32) return ClusterFirstSector(volume, bytesPerSector, volume.rootCluster);
    return volume.reservedSectors + volume.fatCount * volume.fatSize;
}

std::string ReadFatLabel(DiskIo& io, const VolumeContext& volume) {
    const std::uint32_t bytesPerSector = io.disk.bytesPerSector;
    const std::uint32_t first = RootDirFirstSector(volume, bytesPerSector);
    // The FAT32 root directory's cluster chain is not followed: as many
    // consecutive sectors as one FAT has are scanned from its first sector.
    const std::uint32_t count = volume.kind == kFsFat32 ? volume.fatSize : RootDirSectorCount(volume, bytesPerSector);
    const std::size_t perSector = bytesPerSector / kDirEntryBytes;
    std::vector<std::uint8_t> sector = SectorBuffer(io);
    std::string label;
    for (std::uint32_t s = 0; s < count; ++s) {
        const std::uint64_t lba = std::uint64_t{volume.startLba} + first + s;
        if (!ReadSectors(io, lba, sector.data(), 1)) break;
        bool endReached = false;
        for (std::size_t i = 0; i < perSector; ++i) {
            const std::uint8_t* entry = sector.data() + i * kDirEntryBytes;
            if (entry[0] == kEntryDeleted) continue;
            if (entry[0] == kEntryEnd) {
                endReached = true;
                break;
            }
            const std::uint8_t attributes = entry[kDirAttributes];
            if (attributes == kAttrLongName) continue;
            if (attributes & kAttrVolumeLabel) return LabelText(entry);
        }
        if (endReached) break;
    }
    if (!ReadSectors(io, volume.startLba, sector.data(), 1)) return {};
    return LabelText(&sector[volume.kind == kFsFat32 ? kLabelField32 : kLabelField16]);
}

std::uint32_t ReadNtfsParams(DiskIo& io, VolumeContext& volume) {
    std::vector<std::uint8_t> boot = SectorBuffer(io);
    if (!ReadSectors(io, volume.startLba, boot.data(), 1)) return 0;
    // A partition named NTFS only by its type byte has no boot sector to go by.
    if (!IsNtfsBootSector(boot.data())) return 0;
    const std::uint32_t bytesPerSector = io.disk.bytesPerSector;
    const std::uint32_t sectorsPerCluster = boot[kSectorsPerCluster];
    const std::uint8_t c = boot[kNtfsRecordSize];
    std::uint64_t recordBytes = 0;
    if (c <= 0x80) {
        recordBytes = std::uint64_t{c} * sectorsPerCluster * bytesPerSector;
    } else {
        const unsigned shift = 256u - c;   // the record has 2^(256 - c) bytes
        if (shift >= 32) return 0;
        recordBytes = std::uint64_t{1} << shift;
    }
    if (recordBytes == 0 || recordBytes > 0xFFFFFFFFu || bytesPerSector == 0) return 0;
    volume.sectorsPerCluster = sectorsPerCluster;
    volume.mftStart = GetLe64(&boot[kNtfsMftCluster]) * sectorsPerCluster;
    volume.mftRecordBytes = static_cast<std::uint32_t>(recordBytes);
    volume.mftRecordSectors = static_cast<std::uint32_t>((recordBytes + bytesPerSector - 1) / bytesPerSector);
    return volume.mftRecordSectors;
}

bool ReadNtfsVolumeName(DiskIo& io, const VolumeContext& volume, std::string& label, LabelTextConverter convert) {
    const std::uint32_t bytesPerSector = io.disk.bytesPerSector;
    const std::size_t recordBytes = volume.mftRecordBytes;
    if (bytesPerSector == 0 || recordBytes == 0 || recordBytes > kMftScratchBytes) return false;
    // Record 3 lies 3 records into the MFT; with records smaller than a
    // sector it shares a sector with its neighbours.
    const std::uint64_t recordOffset = std::uint64_t{kVolumeRecord} * recordBytes;
    const std::uint64_t firstSector = volume.mftStart + recordOffset / bytesPerSector;
    const std::size_t inSector = recordOffset % bytesPerSector;
    const std::size_t sectors = (inSector + recordBytes + bytesPerSector - 1) / bytesPerSector;
    if (sectors * bytesPerSector > kMftScratchBytes + bytesPerSector) return false;
    std::vector<std::uint8_t> scratch(sectors * bytesPerSector);
    if (!ReadSectors(io, volume.startLba + firstSector, scratch.data(), static_cast<std::uint32_t>(sectors)))
        return false;
    std::uint8_t* record = scratch.data() + inSector;
    if (record[0] != 'F' || record[1] != 'I' || record[2] != 'L' || record[3] != 'E') return false;
    if (!ApplyFixups(record, recordBytes)) return false;

    std::size_t off = GetLe16(record + kRecordFirstAttribute);
    while (off + 8 <= recordBytes) {
        const std::uint32_t type = GetLe32(record + off);
        const std::uint32_t length = GetLe32(record + off + kAttrLength);
        if (type == kAttrEndMarker) return false;
        if (type == kAttrVolumeName) {
            if (off + kAttrValue > recordBytes) return false;
            const std::uint32_t valueBytes = GetLe32(record + off + kAttrValueLength);
            if (valueBytes > kMaxNameValueBytes || off + kAttrValue + valueBytes > recordBytes) return false;
            std::u16string name;
            for (std::size_t i = 0; i + 1 < valueBytes; i += 2) {
                const char16_t unit = static_cast<char16_t>(GetLe16(record + off + kAttrValue + i));
                if (unit == 0) break;
                name += unit;
            }
            label = convert(name, kMaxLabelBytes);
            return true;
        }
        if (length == 0) return false;
        off += length;
    }
    return false;
}

}  // namespace tolvin
