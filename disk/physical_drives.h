// The physical drives of a Windows system, as the disk list shows them: one
// line per drive that can be opened and answers the geometry and storage
// property queries, with bus, model, size and drive letters. Windows only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/reporter.h"
#include "app/texts.h"
#include "disk/disk_list.h"
#include "disk/target_disk.h"

namespace tolvin {

// Drives 0 up to the disk count of the registry (8 when it cannot be read;
// never kFirstImageDiskNumber or more), in ascending order. A registry
// failure is reported (in language) and the listing goes on with 8.
std::vector<DiskLine> ListPhysicalDrives(Reporter& reporter, Language language);

}  // namespace tolvin
