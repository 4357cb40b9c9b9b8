// The lines of the disk list: bus, model, size and where the disk's volumes
// are reachable (drive letters on Windows, mount points elsewhere).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/texts.h"

namespace tolvin {

// The longest model text kept, in bytes.
inline constexpr std::size_t kMaxModelBytes = 127;

// The name of a storage bus type, numbered as the system's STORAGE_BUS_TYPE:
// 1 "SCSI" ... 11 "SATA"; any other value "Unknown".
std::string BusTypeName(std::uint32_t busType);

// Vendor text directly followed by the product text, trailing blanks cut,
// at most kMaxModelBytes long.
std::string ModelText(const std::string& vendor, const std::string& product);

// "%s: %s (%s, %s)" with bus name, model, size and places, or
// "%s: %s (%s)" when places is empty.
std::string FormatDiskLine(const std::string& bus, const std::string& model, const std::string& size,
                           const std::string& places);

// One line of the disk list and the disk it stands for.
struct DiskLine {
    std::uint32_t number = 0;   // the list item's data
    std::string devicePath;     // what SelectTargetDisk opens
    std::string line;
};

// Image files named on the command line follow the physical disks. They are
// numbered from here in the order given, so that they never take a physical
// drive's number; physical drives are listed below this number only.
inline constexpr std::uint32_t kFirstImageDiskNumber = 100;

// "File: NAME (SIZE)": the base name of path and the plain size of that many
// 512-byte sectors.
std::string FormatImageLine(const std::string& path, std::uint64_t sectors);

// An image file that cannot be listed, and why (in the list's language).
struct UnopenedImage {
    std::string path;
    std::string reason;
};

// The lines of the image files in paths, numbered kFirstImageDiskNumber plus
// their position; a file that cannot be opened gets no line and, when
// unopened is given, an entry there.
std::vector<DiskLine> ImageDiskLines(const std::vector<std::string>& paths, Language language,
                                     std::vector<UnopenedImage>* unopened = nullptr);

}  // namespace tolvin
