#include "config/installed_image.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tolvin {

namespace {

// Image sectors the boot stage can reach: sector 0 and up to 31 after it.
constexpr std::uint32_t kReadableImageSectors = 32;

bool HasSignatureCopy(const std::vector<std::uint8_t>& bytes) {
    const std::size_t at = offsetof(LoaderImage, signatureCopy);
    if (bytes.size() < at + sizeof(LoaderImage::signatureCopy)) return false;
    for (std::size_t i = 0; i < sizeof(kLoaderSignature); ++i)
        if (std::tolower(bytes[at + i]) != std::tolower(static_cast<unsigned char>(kLoaderSignature[i]))) return false;
    return true;
}

// Reads up to count sectors from lba, stopping at the first sector that fails
// or lies past the end; returns the bytes read.
std::vector<std::uint8_t> ReadRun(SectorDevice& device, std::uint64_t lba, std::uint32_t count) {
    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, kImageSectorBytes> sector{};
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!device.Read(lba + i, sector.data(), 1)) break;
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

}  // namespace

bool ReadInstalledImage(SectorDevice& device, InstalledImage& image, IoStatus& status) {
    image = InstalledImage{};
    const std::uint32_t bytesPerSector = device.Geometry().bytesPerSector;
    if (bytesPerSector != kImageSectorBytes) {
        std::vector<std::uint8_t> first(bytesPerSector);
        status = device.Read(0, first.data(), 1);
        if (!status) return false;
        std::copy_n(first.begin(), kImageSectorBytes, image.sector0.begin());
        image.version = DetectLoaderVersion(image.sector0.data());
        image.bytes.assign(image.sector0.begin(), image.sector0.end());
        image.dataProblem = "the loader image is laid out in 512-byte sectors; this disk has " +
                            std::to_string(bytesPerSector) + "-byte sectors";
        return true;
    }
    status = device.Read(0, image.sector0.data(), 1);
    if (!status) return false;
    image.version = DetectLoaderVersion(image.sector0.data());
    image.bytes.assign(image.sector0.begin(), image.sector0.end());
    if (image.version == 0) return true;
    image.layout = LayoutForVersion(image.version);
    if (!image.layout) {
        image.dataProblem = "the settings of this version cannot be read";
        return true;
    }

    const LoaderHeader header = HeaderOf(image.bytes.data(), *image.layout);
    const std::uint64_t auxLba = header.auxLba;
    std::vector<std::uint8_t> run = ReadRun(device, 1, kReadableImageSectors - 1);
    run.insert(run.begin(), image.sector0.begin(), image.sector0.end());
    if (auxLba == 1 || HasSignatureCopy(run)) {
        image.contiguous = true;
        image.bytes = std::move(run);
    } else if (auxLba == 0) {
        image.dataProblem = "auxLba is 0";
    } else {
        std::vector<std::uint8_t> aux = ReadRun(device, auxLba, kReadableImageSectors - 1);
        image.bytes.insert(image.bytes.end(), aux.begin(), aux.end());
    }
    const std::size_t needed = image.layout->firstItemOffset;
    if (image.dataProblem.empty() && image.bytes.size() < needed)
        image.dataProblem = "the data sectors could not be read";
    return true;
}

LoaderHeader HeaderOf(const std::uint8_t* imageBytes, const ImageLayout& layout) {
    LoaderHeader header{};
    const std::size_t skipped = sizeof(LoaderHeader) - layout.headerBytes;   // 0 or 4 (heads, sectorsPerTrack)
    std::memcpy(reinterpret_cast<std::uint8_t*>(&header) + skipped, imageBytes + layout.headerOffset,
                layout.headerBytes);
    return header;
}

BootEntry EntryOf(const std::uint8_t* imageBytes, const ImageLayout& layout, unsigned i) {
    const std::uint8_t* raw = imageBytes + layout.entryTableOffset + (i - 1) * layout.entryBytes;
    BootEntry entry{};
    std::memcpy(&entry, raw, offsetof(BootEntry, hideMask));   // +0x00 .. +0x0F are common to all versions
    if (layout.hasHideMask) entry.hideMask = GetLe16(raw + offsetof(BootEntry, hideMask));
    const std::size_t nameBytes = std::min<std::size_t>(layout.entryFileNameBytes, sizeof entry.fileName);
    std::memcpy(entry.fileName.data(), raw + layout.entryFileNameOffset, nameBytes);
    return entry;
}

}  // namespace tolvin
