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

std::uint8_t NearestPaletteIndex(Rgb rgb) {
    const auto distance = [rgb](Rgb c) {
        const int dr = RedOf(rgb) - RedOf(c);
        const int dg = GreenOf(rgb) - GreenOf(c);
        const int db = BlueOf(rgb) - BlueOf(c);
        return dr * dr + dg * dg + db * db;
    };
    std::uint8_t best = 0;
    for (std::uint8_t i = 1; i < PaletteTable.size(); ++i)
        if (distance(PaletteTable[i].rgb) < distance(PaletteTable[best].rgb)) best = i;
    return best;
}

std::uint32_t FillPattern(std::uint8_t* dest, std::size_t count, std::uint32_t pattern) {
    for (std::size_t i = 0; i + 4 <= count; i += 4) PutLe32(dest + i, pattern);
    return pattern;
}

}  // namespace tolvin
