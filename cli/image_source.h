// Reading the loader image that a disk or a saved file holds, for the
// commands that show it.
#pragma once

#include <cstdint>
#include <string>

#include "config/installed_image.h"
#include "disk/sector_device.h"

namespace tolvin::cli {

// Opens FILE|DEVICE at path (an image file with sectors of bytesPerSector,
// 0 = 512) and reads what sector 0 holds, with the image's data sectors for a
// readable version. Prints the problem and returns false when the path cannot
// be opened, holds less than one sector, or sector 0 cannot be read. geometry
// receives the device's geometry.
bool ReadImageAt(const std::string& path, std::uint32_t bytesPerSector, InstalledImage& image, DiskGeometry& geometry);

// ReadImageAt for the commands that need a readable menu: also refuses, with
// the reason, what holds no loader or a menu that cannot be read, and
// converts what it found into the current layout. version receives the
// installed version (DetectLoaderVersion) when given.
bool ReadMenuAt(const std::string& path, std::uint32_t bytesPerSector, LoaderImage& image,
                std::uint16_t* version = nullptr);

}  // namespace tolvin::cli
