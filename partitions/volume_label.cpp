#include "partitions/volume_label.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/le_bytes.h"
#include "common/text_helpers.h"
#include "partitions/fat_layout.h"
#include "partitions/ntfs_layout.h"

namespace tolvin {

namespace {

// The label scan reads at most this much of the root directory: the most
// that a FAT directory can hold (65536 entries). A FAT32 root is read a
// cluster per request, a FAT12/16 root in runs of up to kRootRunBytes.
constexpr std::uint32_t kMaxRootDirBytes = 2u << 20;
constexpr std::uint32_t kRootRunBytes = 64u << 10;

constexpr std::size_t kMaxNameValueBytes = 256;

// An 11-byte label field, ending early at a zero byte, trailing blanks cut.
std::string LabelText(const std::array<std::uint8_t, kFatLabelBytes>& field) {
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0) ++length;
    return CutTrailingBlanks(std::string(reinterpret_cast<const char*>(field.data()), length));
}

// The label of a volume-label directory entry. A first byte of 0x05 stands
// for 0xE5, which the entry cannot hold there because it marks deleted entries.
std::string DirEntryLabel(const FatDirEntry& entry) {
    std::array<std::uint8_t, kFatLabelBytes> name = entry.name;
    if (name[0] == kDirEntryEscapedE5) name[0] = kDirEntryDeleted;
    return LabelText(name);
}

// The label entry among the directory entries in bytes; nullopt when there
// is none, with endReached set when the end marker came first.
std::optional<std::string> FindLabelEntry(const std::uint8_t* bytes, std::size_t count, bool& endReached) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto entry = LoadLayout<FatDirEntry>(bytes + i * sizeof(FatDirEntry));
        if (entry.name[0] == kDirEntryDeleted) continue;
        if (entry.name[0] == kDirEntryEnd) {
            endReached = true;
            return std::nullopt;
        }
        if (entry.attributes == kFatAttrLongName) continue;
        if (entry.attributes & kFatAttrVolumeLabel) return DirEntryLabel(entry);
    }
    return std::nullopt;
}

// Applies the update-sequence fix-ups of a multi-sector record in place:
// the last word of every 512-byte stride was replaced on disk by the
// sequence number and is restored from the array. False when the array
// does not fit the record or a stride does not carry the sequence number
// (a torn or damaged record).
bool ApplyFixups(std::uint8_t* record, std::size_t recordBytes) {
    const auto header = LoadLayout<NtfsRecordHeader>(record);
    const std::size_t arrayOffset = header.updateSequenceOffset;
    const std::size_t words = header.updateSequenceCount;
    if (words < 2 || arrayOffset + 2 * words > recordBytes || (words - 1) * kNtfsFixupStride > recordBytes) return false;
    const std::uint16_t sequence = GetLe16(record + arrayOffset);
    for (std::size_t i = 1; i < words; ++i) {
        std::uint8_t* last = record + i * kNtfsFixupStride - 2;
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

bool ReadFatParams(const SectorBuffer& boot, VolumeContext& volume) {
    const FsKind kind = FatKindOfBootSector(boot.data());
    if (kind == kFsUnknown) return false;
    const auto fat16 = LoadLayout<Fat16BootSector>(boot.data());
    const auto fat32 = LoadLayout<Fat32BootSector>(boot.data());
    const FatBpb& bpb = fat16.bpb;
    volume.kind = kind;
    volume.sectorsPerCluster = bpb.sectorsPerCluster;
    volume.reservedSectors = bpb.reservedSectors;
    volume.fatCount = bpb.fatCount;
    volume.rootEntries = bpb.rootEntries;
    volume.fatSize = kind == kFsFat32 ? fat32.fatSize32.get() : bpb.fatSize16.get();
    volume.rootCluster = kind == kFsFat32 ? fat32.rootCluster.get() : kFatFirstCluster;
    volume.bootLabel = kind == kFsFat32 ? fat32.label : fat16.label;
    return true;
}

bool ReadFatParams(DiskIo& io, VolumeContext& volume) {
    SectorBuffer boot(io.disk);
    return ReadSectors(io, volume.startLba, boot) && ReadFatParams(boot, volume);
}

std::uint32_t RootDirSectorCount(const VolumeContext& volume, std::uint32_t bytesPerSector) {
    if (volume.kind == kFsFat32 || bytesPerSector == 0) return 0;
    return (volume.rootEntries * std::uint32_t{sizeof(FatDirEntry)} + bytesPerSector - 1) / bytesPerSector;
}

std::uint32_t FirstDataSector(const VolumeContext& volume, std::uint32_t bytesPerSector) {
    return volume.reservedSectors + volume.fatCount * volume.fatSize + RootDirSectorCount(volume, bytesPerSector);
}

std::uint32_t ClusterFirstSector(const VolumeContext& volume, std::uint32_t bytesPerSector, std::uint32_t cluster) {
    return (cluster - kFatFirstCluster) * volume.sectorsPerCluster + FirstDataSector(volume, bytesPerSector);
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
    std::uint32_t count = 0;
    std::uint32_t run = 1;   // sectors per request
    if (bytesPerSector >= sizeof(FatDirEntry)) {
        const bool fat32 = volume.kind == kFsFat32;
        count = std::min(fat32 ? volume.fatSize : RootDirSectorCount(volume, bytesPerSector),
                         kMaxRootDirBytes / bytesPerSector);
        run = std::max<std::uint32_t>(1, fat32 ? volume.sectorsPerCluster : kRootRunBytes / bytesPerSector);
    }
    SectorBuffer buffer(io.disk, std::min(run, count));
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t sectors = std::min(run, count - done);
        // A request that fails (reported) ends the scan; the boot sector's field is taken.
        if (!ReadSectors(io, std::uint64_t{volume.startLba} + first + done, buffer.data(), sectors)) break;
        bool endReached = false;
        const std::size_t entries = std::size_t{sectors} * bytesPerSector / sizeof(FatDirEntry);
        if (auto label = FindLabelEntry(buffer.data(), entries, endReached)) return *label;
        if (endReached) break;
        done += sectors;
    }
    return LabelText(volume.bootLabel);
}

std::uint32_t ReadNtfsParams(const SectorBuffer& boot, VolumeContext& volume) {
    // A partition named NTFS only by its type byte has no boot sector to go by.
    if (!IsNtfsBootSector(boot.data())) return 0;
    const auto ntfs = LoadLayout<NtfsBootSector>(boot.data());
    const std::uint32_t bytesPerSector = boot.bytesPerSector();
    const std::uint32_t sectorsPerCluster = ntfs.sectorsPerCluster;
    const std::uint8_t c = ntfs.recordSize;
    std::uint64_t recordBytes = 0;
    if (c <= kNtfsLargestClusterCount) {
        recordBytes = std::uint64_t{c} * sectorsPerCluster * bytesPerSector;
    } else {
        const unsigned shift = 256u - c;   // the record has 2^(256 - c) bytes
        if (shift >= 32) return 0;
        recordBytes = std::uint64_t{1} << shift;
    }
    if (recordBytes == 0 || recordBytes > 0xFFFFFFFFu || bytesPerSector == 0) return 0;
    volume.sectorsPerCluster = sectorsPerCluster;
    volume.mftStart = ntfs.mftCluster.get() * sectorsPerCluster;
    volume.mftRecordBytes = static_cast<std::uint32_t>(recordBytes);
    volume.mftRecordSectors = static_cast<std::uint32_t>((recordBytes + bytesPerSector - 1) / bytesPerSector);
    return volume.mftRecordSectors;
}

std::uint32_t ReadNtfsParams(DiskIo& io, VolumeContext& volume) {
    SectorBuffer boot(io.disk);
    if (!ReadSectors(io, volume.startLba, boot)) return 0;
    return ReadNtfsParams(boot, volume);
}

bool ReadNtfsVolumeName(DiskIo& io, const VolumeContext& volume, std::string& label, LabelTextConverter convert) {
    const std::uint32_t bytesPerSector = io.disk.bytesPerSector;
    const std::size_t recordBytes = volume.mftRecordBytes;
    // Records smaller than one fix-up stride cannot carry their update sequence.
    if (bytesPerSector == 0 || recordBytes < kNtfsFixupStride || recordBytes > kMftScratchBytes) return false;
    // Record 3 lies 3 records into the MFT; with records smaller than a
    // sector it shares a sector with its neighbours.
    const std::uint64_t recordOffset = std::uint64_t{kNtfsVolumeRecord} * recordBytes;
    const std::uint64_t firstSector = volume.mftStart + recordOffset / bytesPerSector;
    const std::size_t inSector = recordOffset % bytesPerSector;
    const std::size_t sectors = (inSector + recordBytes + bytesPerSector - 1) / bytesPerSector;
    if (sectors * bytesPerSector > kMftScratchBytes + bytesPerSector) return false;
    SectorBuffer scratch(io.disk, static_cast<std::uint32_t>(sectors));
    if (!ReadSectors(io, volume.startLba + firstSector, scratch)) return false;
    std::uint8_t* record = scratch.data() + inSector;
    const auto header = LoadLayout<NtfsRecordHeader>(record);
    static constexpr std::array<std::uint8_t, 4> kFileSignature{'F', 'I', 'L', 'E'};
    if (header.signature != kFileSignature) return false;
    if (!ApplyFixups(record, recordBytes)) return false;

    std::size_t off = header.firstAttribute;
    while (off + sizeof(NtfsAttributeStart) <= recordBytes) {
        const auto attribute = LoadLayout<NtfsAttributeStart>(record + off);
        if (attribute.type.get() == kNtfsAttrEnd) return false;
        if (attribute.type.get() == kNtfsAttrVolumeName) {
            // The value follows the header: the volume name attribute has no name of its own.
            const std::size_t value = off + sizeof(NtfsResidentAttribute);
            if (value > recordBytes) return false;
            const std::uint32_t valueBytes = LoadLayout<NtfsResidentAttribute>(record + off).valueLength;
            if (valueBytes > kMaxNameValueBytes || value + valueBytes > recordBytes) return false;
            std::u16string name;
            for (std::size_t i = 0; i + 1 < valueBytes; i += 2) {
                const char16_t unit = static_cast<char16_t>(GetLe16(record + value + i));
                if (unit == 0) break;
                name += unit;
            }
            label = convert(name, kMaxLabelBytes);
            return true;
        }
        if (attribute.length.get() == 0) return false;
        off += attribute.length.get();
    }
    return false;
}

}  // namespace tolvin
