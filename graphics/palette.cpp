#include "graphics/palette.h"

#include "common/le_bytes.h"

namespace tolvin {

Rgb PaletteColour(std::uint8_t colourByte) { return PaletteTable[colourByte & 0x0F].rgb; }

std::uint8_t PaletteIndexOf(Rgb rgb) {
    const Rgb wanted = rgb & 0x00FFFFFF;
    for (std::size_t i = 0; i < PaletteTable.size(); ++i)
        if (PaletteTable[i].rgb == wanted) return static_cast<std::uint8_t>(i);
    return kColourBlack;
}

std::uint32_t FillPattern(std::uint8_t* dest, std::size_t count, std::uint32_t pattern) {
    for (std::size_t i = 0; i + 4 <= count; i += 4) PutLe32(dest + i, pattern);
    return pattern;
}

}  // namespace tolvin
