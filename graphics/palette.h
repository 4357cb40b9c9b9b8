// The sixteen text-mode colours and their look-ups.
//
// A cell's colour byte is a VGA text attribute: its low nibble is the
// ColourIndex of the cell's lit pixels. Colours are handled as the system's
// 32-bit colour value: red in the low byte, then green, then blue, top byte 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tolvin {

using Rgb = std::uint32_t;

constexpr Rgb MakeRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<Rgb>(red) | (static_cast<Rgb>(green) << 8) | (static_cast<Rgb>(blue) << 16);
}
constexpr std::uint8_t RedOf(Rgb c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(Rgb c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(Rgb c) { return static_cast<std::uint8_t>(c >> 16); }

inline constexpr Rgb kBlack = MakeRgb(0, 0, 0);

enum ColourIndex : std::uint8_t {
    kColourBlack = 0, kColourDarkBlue, kColourDarkGreen, kColourDarkCyan, kColourDarkRed, kColourDarkPurple,
    kColourBrown, kColourGray, kColourDarkGray, kColourBlue, kColourGreen, kColourCyan, kColourRed,
    kColourPurple, kColourYellow, kColourWhite,
};

struct PaletteEntry {
    const char* name;   // as the dialog's colour lists show it
    Rgb rgb;
};

// The 16 colours of the standard Windows 4-bit palette in VGA attribute order.
inline constexpr std::array<PaletteEntry, 16> PaletteTable = {{
    {"Black", MakeRgb(0, 0, 0)},
    {"DarkBlue", MakeRgb(0, 0, 128)},
    {"DarkGreen", MakeRgb(0, 128, 0)},
    {"DarkCyan", MakeRgb(0, 128, 128)},
    {"DarkRed", MakeRgb(128, 0, 0)},
    {"DarkPurple", MakeRgb(128, 0, 128)},
    {"Brown", MakeRgb(128, 128, 0)},
    {"Gray", MakeRgb(192, 192, 192)},
    {"DarkGray", MakeRgb(128, 128, 128)},
    {"Blue", MakeRgb(0, 0, 255)},
    {"Green", MakeRgb(0, 255, 0)},
    {"Cyan", MakeRgb(0, 255, 255)},
    {"Red", MakeRgb(255, 0, 0)},
    {"Purple", MakeRgb(255, 0, 255)},
    {"Yellow", MakeRgb(255, 255, 0)},
    {"White", MakeRgb(255, 255, 255)},
}};

// The colour of table entry (colourByte AND 15); the background and blink
// bits of an attribute are ignored.
Rgb PaletteColour(std::uint8_t colourByte);

// The first index whose table colour equals rgb exactly; 0 (black) when none
// does. There is no nearest-colour search here: pictures are brought onto the
// table first (NearestPaletteIndex, MapToPalette in graphics/glyph_codec.h).
std::uint8_t PaletteIndexOf(Rgb rgb);

// The index of the table colour nearest to rgb: the least sum of squared
// differences of red, green and blue; on a tie the lower index. A table
// colour gives its own index.
std::uint8_t NearestPaletteIndex(Rgb rgb);

// Stores the 32-bit pattern (little-endian) count / 4 times from dest on and
// returns it. count must be a multiple of 4; a remainder is left untouched.
std::uint32_t FillPattern(std::uint8_t* dest, std::size_t count, std::uint32_t pattern);

}  // namespace tolvin
