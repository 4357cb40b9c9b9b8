// Putting a loader image where it belongs: on a disk, behind the disk's own
// partition table, or into a chain-loadable file.
#pragma once

#include <string>

#include "app/texts.h"
#include "config/loader_image.h"
#include "disk/sector_device.h"

namespace tolvin {

// Copies the 72 bytes from the disk signature to the boot signature of the
// device's sector 0 into the image's sector 0.
Failure TakeMbrTail(SectorDevice& disk, LoaderImage& image);

// Writes the image's stored length to the device where PlanPlacement puts it
// for the header's auxLba.
Failure WritePlacedImage(SectorDevice& disk, const LoaderImage& image);

// Saves the image's stored length (ImageLength of its itemCount) as a
// chain-loadable file.
Failure SaveImageFile(const std::string& path, const LoaderImage& image);

}  // namespace tolvin
