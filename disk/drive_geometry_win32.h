// The geometry controls of a Windows disk device.
#pragma once

#include <windows.h>

#include "disk/sector_device.h"

namespace tolvin {

// IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, or IOCTL_DISK_GET_DRIVE_GEOMETRY when the
// newer control does not answer. totalSectors comes from the disk size
// (rounded to the nearest sector) or from cylinders x heads x sectors.
// Returns false when neither answers.
bool QueryDriveGeometry(HANDLE device, DiskGeometry& geometry);

}  // namespace tolvin
