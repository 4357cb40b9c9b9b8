#include "config/installed_image.h"

#include <algorithm>
#include <cstring>

#include "common/ascii.h"

namespace tolvin {

namespace {

bool HasSignatureCopy(const std::vector<std::uint8_t>& bytes) {
    const std::size_t at = offsetof(LoaderImage, signatureCopy);
    if (bytes.size() < at + sizeof(LoaderImage::signatureCopy)) return false;
    return IsSignatureCopy(&bytes[at]);
}

// Copies length bytes from offset from of the bytes read, as far as they
// were read; the rest of the destination is left as it is.
void CopyRead(const std::vector<std::uint8_t>& bytes, std::size_t from, void* to, std::size_t length) {
    if (from >= bytes.size()) return;
    std::memcpy(to, bytes.data() + from, std::min(length, bytes.size() - from));
}

// Reads up to count sectors of the device's size from lba, stopping at the
// first sector that fails or lies past the end; returns the bytes read.
std::vector<std::uint8_t> ReadRun(SectorDevice& device, std::uint64_t lba, std::uint32_t count) {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> sector(device.Geometry().bytesPerSector);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!device.Read(lba + i, sector.data(), 1)) break;
        out.insert(out.end(), sector.begin(), sector.end());
    }
    return out;
}

// The settings and data of an image whose version is known, from bytes that
// hold the image from sector 0 on.
void TakeLayout(InstalledImage& image) {
    image.layout = LayoutForVersion(image.version);
    if (!image.layout) image.dataProblem = Failure(kTextVersionNotReadable);
}

}  // namespace

bool ReadInstalledImage(SectorDevice& device, InstalledImage& image, IoStatus& status) {
    image = InstalledImage{};
    const std::uint32_t bytesPerSector = device.Geometry().bytesPerSector;
    if (bytesPerSector < kImageSectorBytes || bytesPerSector % kImageSectorBytes != 0) {
        status = IoStatus::Refused(0, {kTextImageSectorSize, std::to_string(bytesPerSector)});
        return false;
    }
    std::vector<std::uint8_t> first(bytesPerSector);
    status = device.Read(0, first.data(), 1);
    if (!status) return false;
    std::copy_n(first.begin(), kImageSectorBytes, image.sector0.begin());
    image.version = DetectLoaderVersion(image.sector0.data());
    image.bytes = first;
    if (!IsLoaderInstalled(image.version)) return true;
    TakeLayout(image);
    if (!image.layout) return true;

    // The rest of the image from LBA 1 when it lies in one run (auxLba 1, or
    // a saved file, which carries signatureCopy at its place), else from auxLba.
    const std::uint32_t after = (kImageBufferBytes - 1) / bytesPerSector;   // sectors after sector 0
    const std::uint64_t auxLba = HeaderOf(image.sector0.data(), *image.layout).auxLba;
    std::vector<std::uint8_t> run = first;
    const std::vector<std::uint8_t> next = ReadRun(device, 1, after);
    run.insert(run.end(), next.begin(), next.end());
    if (auxLba == 1 || HasSignatureCopy(run)) {
        image.contiguous = true;
        image.bytes = std::move(run);
    } else if (auxLba == 0) {
        image.dataProblem = Failure(kTextAuxLbaZero);
    } else {
        const std::vector<std::uint8_t> aux = ReadRun(device, auxLba, after);
        image.bytes.insert(image.bytes.end(), aux.begin(), aux.end());
    }
    if (!image.dataProblem.failed() && image.bytes.size() < image.layout->firstItemOffset)
        image.dataProblem = Failure(kTextDataSectorsUnreadable);
    return true;
}

InstalledImage InstalledImageFromBytes(const std::vector<std::uint8_t>& bytes) {
    InstalledImage image;
    image.bytes.assign(kImageBufferBytes, 0);   // a short file reads as zeros past its end
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.bytes.size()), image.bytes.begin());
    std::copy_n(image.bytes.begin(), kImageSectorBytes, image.sector0.begin());
    image.version = DetectLoaderVersion(image.sector0.data());
    image.contiguous = true;
    if (IsLoaderInstalled(image.version)) TakeLayout(image);
    return image;
}

LoaderHeader HeaderOf(const std::uint8_t* imageBytes, const ImageLayout& layout) {
    LoaderHeader header{};
    const std::size_t skipped = sizeof(LoaderHeader) - layout.headerBytes;   // 0 or 4 (heads, sectorsPerTrack)
    std::memcpy(reinterpret_cast<std::uint8_t*>(&header) + skipped, imageBytes + layout.headerOffset,
                layout.headerBytes);
    return header;
}

bool IsSignatureCopy(const std::uint8_t* copy) {
    return EqualsIgnoringAsciiCase(copy, kLoaderSignature, sizeof(kLoaderSignature));
}

std::optional<LoaderHeader> StoredHeader(const std::uint8_t* sector0, std::uint16_t version) {
    const auto layout = LayoutForVersion(version);
    if (!layout) return std::nullopt;
    return HeaderOf(sector0, *layout);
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

bool ConfigurationTakeable(const InstalledImage& installed) {
    if (!IsLoaderInstalled(installed.version) || !installed.layout) return false;
    return (installed.version >> 8) != 1 || HeaderOf(installed.sector0.data(), *installed.layout).itemCount > 1;
}

void ConvertInstalledImage(const InstalledImage& installed, LoaderImage& out) {
    LayOutShippedImage(out);
    const ImageLayout& layout = *installed.layout;
    const std::vector<std::uint8_t>& bytes = installed.bytes;

    LoaderHeader& header = out.sector0.header;
    const LoaderHeader stored = HeaderOf(installed.sector0.data(), layout);
    if (layout.headerBytes == sizeof(LoaderHeader)) {
        header = stored;
    } else {
        // The older header has no geometry: the shipped values stay.
        std::memcpy(reinterpret_cast<std::uint8_t*>(&header) + offsetof(LoaderHeader, bytesPerSector),
                    reinterpret_cast<const std::uint8_t*>(&stored) + offsetof(LoaderHeader, bytesPerSector),
                    sizeof(LoaderHeader) - offsetof(LoaderHeader, bytesPerSector));
    }
    header.itemCount = static_cast<std::uint8_t>(ClampItemCount(header.itemCount));
    out.sector0.mbrTail = LoadLayout<LoaderBootSector>(installed.sector0.data()).mbrTail;

    const std::size_t entryTableEnd = layout.entryTableOffset + kEntryTableSlots * layout.entryBytes;
    if (bytes.size() >= entryTableEnd) {
        for (unsigned i = 1; i <= kEntryTableSlots; ++i) out.entries[i - 1] = EntryOf(bytes.data(), layout, i);
    }
    CopyRead(bytes, layout.titleRowOffset, &out.title, sizeof(GlyphRow));
    CopyRead(bytes, layout.titleRowOffset + sizeof(GlyphRow), &out.separator, sizeof(GlyphRow));
    CopyRead(bytes, layout.titleRowOffset + 2 * sizeof(GlyphRow), &out.footer, sizeof(GlyphRow));
    if (layout.hasDigitGlyphs) {
        out.digits = DigitGlyphs{};
        CopyRead(bytes, layout.titleRowOffset + 3 * sizeof(GlyphRow), &out.digits, sizeof(DigitGlyphs));
    }
    // Only the records of the menu's items are stored; the sectors after them are not the image's.
    for (std::size_t i = 0; i + 1 < header.itemCount; ++i)
        CopyRead(bytes, layout.firstItemOffset + i * sizeof(MenuItemRecord), &out.items[i], sizeof(MenuItemRecord));
}

}  // namespace tolvin
