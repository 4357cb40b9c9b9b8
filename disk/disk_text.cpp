#include "disk/disk_text.h"

#include <cstdio>

namespace tolvin {

std::string FormatDiskSize(std::uint64_t sectors, std::uint32_t bytesPerSector, bool padded) {
    const double mb = static_cast<double>(sectors) * bytesPerSector / 1024.0 / 1024.0;
    const double gb = mb / 1024.0;
    const double tb = gb / 1024.0;
    double value = mb;
    const char* unit = "MB";
    if (gb >= 999.5) {
        value = tb;
        unit = "TB";
    } else if (mb >= 999.5) {
        value = gb;
        unit = "GB";
    }
    char text[64];
    std::snprintf(text, sizeof text, padded ? "%5.1f %s" : "%.1f %s", value, unit);
    return text;
}

}  // namespace tolvin
