// The boot-time programs, assembled from boot/ at build time and embedded
// into every front end. Each accessor returns the whole blob; its size is
// fixed by the build, which fails when a blob has any other size.
#pragma once

#include <cstdint>
#include <span>

namespace tolvin {

// Countdown digit glyphs, a DigitGlyphs record (resource 901, 512 bytes).
std::span<const std::uint8_t> DigitGlyphsBlob();

}  // namespace tolvin
