// Which entry controls a boot source leaves usable, and the menu's vertical
// range: the rules the configuration dialog applies to its controls, kept
// here so that every front end shows the same.
#pragma once

#include <cstdint>
#include <string>

#include "config/loader_image.h"

namespace tolvin {

struct SourceControls {
    bool bootType;      // the boot type list
    bool fileName;      // the file name field
    bool lbaAndCount;   // the LBA and sector-count fields
    bool forcePbrType;  // the boot type list shows "PBR or PBR file"
};

// "from PBR" greys the boot type, file, LBA and count and shows the PBR type;
// "from a file:" leaves the type and the name; "from LBA:" the type, the LBA
// and the count. Any other source reads as "from LBA:", as the entry shows it.
SourceControls ControlsForSource(std::uint8_t source);

// The largest menuY at which the title, the rows and the footer fit in the
// 25 text rows: 23 - itemCount.
int MenuYLimit(const LoaderHeader& header);
// "(0-%d):" with that limit.
std::string MenuYRangeText(const LoaderHeader& header);

}  // namespace tolvin
