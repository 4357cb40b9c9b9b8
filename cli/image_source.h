// Reading the loader image that a disk or a saved file holds, for the
// commands that show it.
#pragma once

#include <string>

#include "config/installed_image.h"
#include "disk/sector_device.h"

namespace tolvin::cli {

// Opens FILE|DEVICE at path and reads what sector 0 holds, with the image's
// data sectors for a readable version. Prints the problem and returns false
// when the path cannot be opened, holds less than one sector, or sector 0
// cannot be read. geometry receives the device's geometry.
bool ReadImageAt(const std::string& path, InstalledImage& image, DiskGeometry& geometry);

}  // namespace tolvin::cli
