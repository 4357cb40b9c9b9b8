#include "config/loader_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "boot/blobs.h"

#include "common/ascii.h"

namespace tolvin {

namespace {

bool UsableSectorSize(std::uint32_t bytesPerSector) {
    return bytesPerSector >= kImageSectorBytes && bytesPerSector <= 4096 && bytesPerSector % kImageSectorBytes == 0;
}

}  // namespace

void SetEntryDisk(BootEntry& e, unsigned disk, bool swap) {
    disk &= kMaxEntryDisk;
    std::uint8_t flags = e.flags & static_cast<std::uint8_t>(~(kFlagDiskMask | kFlagSwap));
    flags |= static_cast<std::uint8_t>(disk << kFlagDiskShift);
    if (swap && disk != 0) flags |= kFlagSwap;
    e.flags = flags;
}

BootEntry DefaultEntry(unsigned row, std::uint8_t partitionNumber) {
    BootEntry entry{};
    entry.partitionNumber = partitionNumber;
    entry.flags = IsPrimaryPartition(partitionNumber) ? kFlagActivate : 0;
    entry.source = kSourcePbr;
    entry.bootType = kBootPbr;
    entry.hotkey = static_cast<std::uint16_t>((row + 1) * 256 + 0x30 + row);
    entry.sectorCount = 1;
    return entry;
}

unsigned ClampItemCount(unsigned itemCount) {
    if (itemCount < kMinItemCount) return kMinItemCount;
    if (itemCount > kMaxItemCount) return kMaxItemCount;
    return itemCount;
}

unsigned MenuStartRow(const LoaderHeader& header) {
    const unsigned row = header.defaultEntry == kDefaultEntryLastSelected ? header.lastSelected : header.defaultEntry;
    return row >= 1 && row <= MenuItemCount(header) ? row : 1;
}

void LayOutShippedImage(LoaderImage& image) {
    image = LoaderImage{};
    const auto code = LoaderCodeBlob();
    std::memcpy(image.bytes(), code.data(), std::min(code.size(), kLoaderCodeBytes));
    const auto digits = DigitGlyphsBlob();
    std::memcpy(&image.digits, digits.data(), std::min(digits.size(), sizeof image.digits));
}

std::uint32_t ImageLength(unsigned itemCount) {
    return static_cast<std::uint32_t>(offsetof(LoaderImage, digits) + ClampItemCount(itemCount) * kImageSectorBytes);
}

std::uint32_t ImageSectorCount(unsigned itemCount, std::uint32_t bytesPerSector) {
    if (bytesPerSector == 0) return 0;
    return (ImageLength(itemCount) + bytesPerSector - 1) / bytesPerSector;
}

std::optional<std::vector<PlacementRun>> PlanPlacement(std::uint64_t auxLba, unsigned itemCount,
                                                       std::uint32_t bytesPerSector) {
    if (auxLba == 0 || !UsableSectorSize(bytesPerSector)) return std::nullopt;
    const std::uint32_t n = ImageSectorCount(itemCount, bytesPerSector);
    if (auxLba == 1) return std::vector<PlacementRun>{{0, 0, n}};
    return std::vector<PlacementRun>{{0, 0, 1}, {auxLba, bytesPerSector, n - 1}};
}

std::uint32_t BootAuxSectorCount(std::uint32_t bytesPerSector) {
    if (bytesPerSector == 0) return 0;
    // The image is loaded up to image offset 0x3E00; sector 0 is already in memory.
    const std::uint32_t loadEnd = 0x3E00;
    return (loadEnd + bytesPerSector - 1) / bytesPerSector - 1;
}

namespace {

bool SealCovers(std::size_t offset) {
    constexpr std::size_t tail = offsetof(LoaderBootSector, mbrTail);
    constexpr std::size_t seal = offsetof(LoaderImage, imageSeal);
    if (offset == kSealSkipsLastSelected || offset == kSealSkipsHasExtensions) return false;
    if (offset >= tail && offset < sizeof(LoaderBootSector)) return false;
    return offset < seal || offset >= seal + sizeof(LoaderImage::imageSeal);
}

}  // namespace

std::uint32_t ImageSeal(const LoaderImage& image) {
    const std::uint8_t* bytes = image.bytes();
    const std::size_t length = ImageLength(image.sector0.header.itemCount);
    std::uint32_t hash = kSealBasis;
    for (std::size_t offset = 0; offset < length; ++offset)
        if (SealCovers(offset)) hash = (hash ^ bytes[offset]) * kSealPrime;
    return hash;
}

void SealImage(LoaderImage& image) { image.imageSeal = ImageSeal(image); }

bool LoaderSignatureAccepted(const std::uint8_t* sector0) {
    const auto* text = sector0 + offsetof(LoaderBootSector, signature);
    // The stored text must be NUL-terminated within its field and equal the
    // signature when letter case is ignored.
    const std::size_t length = sizeof(kLoaderSignature) - 1;
    if (!EqualsIgnoringAsciiCase(text, kLoaderSignature, length) || text[length] != 0) return false;
    const std::uint8_t* version = sector0 + offsetof(LoaderBootSector, versionBytes);
    const std::uint8_t major = version[0], minor = version[1], patch = version[2];
    return major == 0 && !(minor == 1 && patch < 3);
}

std::uint16_t DetectLoaderVersion(const std::uint8_t* sector0) {
    if (!LoaderSignatureAccepted(sector0)) return 0;
    const std::uint8_t* version = sector0 + offsetof(LoaderBootSector, versionBytes);
    return static_cast<std::uint16_t>(version[1] * 256 + version[2]);
}

std::string FormatLoaderVersion(std::uint16_t version) {
    if (!IsLoaderInstalled(version)) return "N/A";
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", 0, version >> 8, version & 0xFF);
    return text;
}

std::optional<ImageLayout> LayoutForVersion(std::uint16_t version) {
    // version, header at, header bytes, entries at, entry bytes, file name at, file name bytes,
    // hideMask, title row at, first item at, digit glyphs
    static constexpr ImageLayout kLayouts[] = {
        {0x0201, 0x015, 29, 0x1E00, 48, 0x12, 30, true, 0x2000, 0x2800, true},
        {0x0200, 0x015, 25, 0x1E00, 48, 0x12, 30, true, 0x2000, 0x2800, true},
        {0x0103, 0x015, 25, 0x1000, 32, 0x10, 16, false, 0x1200, 0x1800, false},
        {0x0104, 0x025, 25, 0x1400, 48, 0x10, 30, false, 0x1600, 0x1C00, false},
        {0x0105, 0x015, 25, 0x1400, 48, 0x10, 30, false, 0x1600, 0x1C00, false},
        {0x0106, 0x015, 25, 0x1400, 48, 0x10, 30, false, 0x1600, 0x1C00, false},
    };
    for (const auto& layout : kLayouts)
        if (layout.version == version) return layout;
    return std::nullopt;
}

}  // namespace tolvin
