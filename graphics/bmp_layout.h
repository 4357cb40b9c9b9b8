// The records of a Windows bitmap file: the file header, the OS/2 core
// header and the info header (whose longer versions begin the same way),
// the channel masks and the palette entries. All little-endian, made of
// bytes and LeUint fields only, so the offsets asserted below are the offsets
// in the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/le_bytes.h"

namespace tolvin {

struct BmpFileHeader {
    std::array<std::uint8_t, 2> magic;   // "BM"
    Le32 fileSize;
    Le16 reserved1;
    Le16 reserved2;
    Le32 pixelOffset;                    // where the pixels start, from the file's start
};
static_assert(sizeof(BmpFileHeader) == 14);
static_assert(offsetof(BmpFileHeader, pixelOffset) == 10);

// The 12-byte header of OS/2 bitmaps; its palette has 3-byte entries.
struct BmpCoreHeader {
    Le32 headerSize;                     // 12
    Le16 width;
    Le16 height;
    Le16 planes;
    Le16 bitCount;
};
static_assert(sizeof(BmpCoreHeader) == 12);
static_assert(offsetof(BmpCoreHeader, width) == 4);
static_assert(offsetof(BmpCoreHeader, height) == 6);
static_assert(offsetof(BmpCoreHeader, bitCount) == 10);

// The 40-byte info header; the 52-, 56-, 108- and 124-byte headers begin
// with it and go on with the channel masks.
struct BmpInfoHeader {
    Le32 headerSize;
    Le32 width;                          // signed
    Le32 height;                         // signed: negative for rows stored top-down
    Le16 planes;
    Le16 bitCount;
    Le32 compression;
    Le32 imageSize;
    Le32 xPixelsPerMetre;
    Le32 yPixelsPerMetre;
    Le32 coloursUsed;
    Le32 coloursImportant;
};
static_assert(sizeof(BmpInfoHeader) == 40);
static_assert(offsetof(BmpInfoHeader, width) == 4);
static_assert(offsetof(BmpInfoHeader, height) == 8);
static_assert(offsetof(BmpInfoHeader, bitCount) == 14);
static_assert(offsetof(BmpInfoHeader, compression) == 16);
static_assert(offsetof(BmpInfoHeader, coloursUsed) == 32);

// Right after the 40-byte info header: inside the longer headers, or on its
// own after a 40-byte one (then followed by an alpha mask with compression 6).
struct BmpChannelMasks {
    Le32 red;
    Le32 green;
    Le32 blue;
};
static_assert(sizeof(BmpChannelMasks) == 12);

inline constexpr std::size_t kBmpAlphaMaskBytes = 4;

// A palette entry: 3 bytes after a core header, 4 (with a spare byte) after an info header.
struct BmpPaletteEntry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
};
static_assert(sizeof(BmpPaletteEntry) == 3);

}  // namespace tolvin
