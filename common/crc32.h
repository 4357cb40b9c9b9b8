// CRC-32 as zlib, PNG and the GUID partition table compute it (reflected
// polynomial 0xEDB88320, initial and final value all ones).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvin {

// The CRC-32 of size bytes, continuing from crc (0 for a fresh start).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace tolvin
