#include "config/image_install.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tolvin {

Failure TakeMbrTail(SectorDevice& disk, LoaderImage& image) {
    std::vector<std::uint8_t> sector(std::max<std::size_t>(disk.Geometry().bytesPerSector, kImageSectorBytes));
    const IoStatus status = disk.Read(0, sector.data(), 1);
    if (!status) return {kTextErrorReadSector, "0", status.systemText};
    std::memcpy(&image.sector0.mbrTail, sector.data() + offsetof(LoaderBootSector, mbrTail), sizeof(MbrTail));
    return {};
}

Failure WritePlacedImage(SectorDevice& disk, const LoaderImage& image) {
    const LoaderHeader& h = image.sector0.header;
    const auto runs = PlanPlacement(h.auxLba.get(), h.itemCount, kImageSectorBytes);
    if (!runs) return {kTextNoPlacement, std::to_string(h.auxLba.get())};
    for (const PlacementRun& run : *runs) {
        const IoStatus status = disk.Write(run.lba, image.bytes() + run.imageOffset, run.sectorCount);
        if (!status) return {kTextErrorWriteSector, std::to_string(run.lba), status.systemText};
    }
    return {};
}

Failure SaveImageFile(const std::string& path, const LoaderImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return {kTextCannotWriteFile, path, std::strerror(errno)};
    const std::size_t length = ImageLength(image.sector0.header.itemCount);
    const bool written = std::fwrite(image.bytes(), 1, length, file) == length;
    const int error = errno;
    if (std::fclose(file) != 0 || !written) return {kTextCannotWriteFile, path, std::strerror(written ? errno : error)};
    return {};
}

}  // namespace tolvin
