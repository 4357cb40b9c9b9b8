// The boot-time programs, assembled from boot/ at build time and embedded
// into every front end. Each accessor returns the whole blob; its size is
// fixed by the build, which fails when a blob has any other size.
#pragma once

#include <cstdint>
#include <span>

namespace tolvin {

// The boot-time loader's code (resource 900, 7680 bytes): sector 0 with the
// shipped LoaderHeader defaults and a zero partition table, then the
// auxiliary code ending in signatureCopy. The first 0x1E00 bytes of every
// LoaderImage.
std::span<const std::uint8_t> LoaderCodeBlob();

// Countdown digit glyphs, a DigitGlyphs record (resource 901, 512 bytes).
std::span<const std::uint8_t> DigitGlyphsBlob();

// The conventional MBR program (resource 902, 512 bytes): boots the active
// primary partition. Bytes 440..509 are zero; the last two are 0x55 0xAA.
std::span<const std::uint8_t> ConventionalMbrBlob();

}  // namespace tolvin
