// The sector size that the file systems of a disk say they were made for.
// An image file has no sector size of its own: read with the wrong one, its
// partition table points to the wrong places and an install would be planned
// in the wrong units.
#pragma once

#include <cstdint>

#include "disk/target_disk.h"

namespace tolvin {

// Looks at the boot sector of each primary partition, at the place the
// table gives in sectors of the size in use and of each larger size up to
// 4096 bytes. Returns the sector size that a FAT, NTFS or exFAT boot sector
// found there states when it differs from the one in use (for a larger
// size: only when it was found at that size's place), else 0. Reads that
// fail are passed over without a report.
std::uint32_t FileSystemSectorSizeMismatch(DiskIo& io);

}  // namespace tolvin
