// The lines of the disk list: bus, model, size and where the disk's volumes
// are reachable (drive letters on Windows, mount points elsewhere).
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace tolvin
