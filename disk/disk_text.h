// Small texts of the disk and partition lists.
#pragma once

#include <cstdint>
#include <string>

namespace tolvin {

// A size in sectors as "%.1f MB", "%.1f GB" or "%.1f TB" (1024 is the only
// divisor): GB from 999.5 MB on, TB from 999.5 GB on. The padded form uses a
// field of at least five characters ("%5.1f"), as the partition list does.
std::string FormatDiskSize(std::uint64_t sectors, std::uint32_t bytesPerSector, bool padded);

}  // namespace tolvin
