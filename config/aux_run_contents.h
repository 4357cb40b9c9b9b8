// What the sectors an install is about to overwrite hold now. Zeros and the
// loader that sector 0 starts today (its auxiliary part is replaced by the
// new one) may go; anything else is somebody's: another boot loader's core
// in the gap after sector 0, or data.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "config/image_install.h"
#include "disk/target_disk.h"

namespace tolvin {

struct ForeignSectors {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    TextId what = kTextForeignData;   // "GRUB 2's core image", "SYSLINUX's boot sector",
                                      // "SYSLINUX's ldlinux.sys", "an image of this loader", "data"
    bool operator==(const ForeignSectors&) const = default;
};

// "LBA 1..21: GRUB 2's core image", for messages and test output.
std::string ForeignSectorsText(const ForeignSectors& run, Language language = Language::English);
inline void PrintTo(const ForeignSectors& run, std::ostream* out) { *out << ForeignSectorsText(run); }

// The runs of the plan's writes after sector 0 that hold neither zeros nor
// the auxiliary part of the loader installed in sector0 (the disk's sector 0
// as read now), in LBA order, named by what they hold. False when a sector
// could not be read (reported through io).
bool FindForeignSectors(DiskIo& io, const InstallPlan& plan, const std::uint8_t* sector0,
                        std::vector<ForeignSectors>& found);

}  // namespace tolvin
