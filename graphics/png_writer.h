// Writes a canvas as a PNG file image: 8-bit RGB, one filter byte per row,
// kept in stored (uncompressed) deflate blocks, so it needs no library.
#pragma once

#include <cstdint>
#include <vector>

#include "common/crc32.h"
#include "graphics/canvas.h"

namespace tolvin {

// The PNG bytes of the given area of the canvas (pixels outside it are black).
std::vector<std::uint8_t> EncodePng(const Canvas& canvas, const Rect& area);

// The checksums PNG needs (Crc32 is common/crc32.h), exposed for the tests.
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

}  // namespace tolvin
