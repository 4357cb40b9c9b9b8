// Puts a composed loader image where the configurator would: the disk's own
// signature and partition table copied into sector 0 first, then the runs
// that PlanPlacement gives. Test tools and tests use it to lay out disks.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "boot/blobs.h"
#include "config/loader_image.h"
#include "disk/sector_device.h"

namespace tolvin::test {

// A fresh image as the configurator starts one: all zero, then the shipped
// loader code (sector 0 with its default settings, the auxiliary code and
// signatureCopy) and the shipped digit glyphs.
inline void LayOutShippedImage(LoaderImage& image) {
    image = LoaderImage{};
    const auto code = LoaderCodeBlob();
    std::memcpy(image.bytes(), code.data(), code.size());
    const auto digits = DigitGlyphsBlob();
    std::memcpy(&image.digits, digits.data(), digits.size());
}

// Copies the 72 bytes from the disk signature to the boot signature of the
// device's sector 0 into the image's sector 0. Returns an error text, or "".
inline std::string TakeMbrTail(SectorDevice& disk, LoaderImage& image) {
    std::vector<std::uint8_t> sector(disk.Geometry().bytesPerSector);
    if (sector.size() < kImageSectorBytes || !disk.Read(0, sector.data(), 1)) return "cannot read sector 0";
    std::memcpy(&image.sector0.mbrTail, sector.data() + offsetof(LoaderBootSector, mbrTail), sizeof(MbrTail));
    return "";
}

// Writes the image's stored length to the device at its header's auxLba.
// Returns an error text, or "".
inline std::string WritePlacedImage(SectorDevice& disk, const LoaderImage& image) {
    const LoaderHeader& h = image.sector0.header;
    const auto runs = PlanPlacement(h.auxLba.get(), h.itemCount, kImageSectorBytes);
    if (!runs) return "no placement for auxLba " + std::to_string(h.auxLba.get());
    for (const PlacementRun& run : *runs)
        if (!disk.Write(run.lba, image.bytes() + run.imageOffset, run.sectorCount))
            return "cannot write " + std::to_string(run.sectorCount) + " sectors at LBA " + std::to_string(run.lba);
    return "";
}

// Saves the image's stored length as a chain-loadable file. Returns an error text, or "".
inline std::string SaveImageFile(const std::string& path, const LoaderImage& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.bytes()), ImageLength(image.sector0.header.itemCount));
    return out ? "" : "cannot write " + path;
}

}  // namespace tolvin::test
