#include "graphics/glyph_codec.h"

namespace tolvin {

void DrawCellRow(Canvas& canvas, int x, int y, std::uint8_t bits, std::uint8_t colourByte) {
    const Rgb lit = PaletteColour(colourByte);
    for (int k = 0; k < kCellWidth; ++k) canvas.SetPixel(x + k, y, (bits & (0x80 >> k)) ? lit : kBlack);
}

void DrawCells(Canvas& canvas, const std::uint8_t* glyphs, const std::uint8_t* colours, int x, int y, int count) {
    for (int i = 0; i < count; ++i)
        for (int r = 0; r < kCellHeight; ++r)
            DrawCellRow(canvas, x + kCellWidth * i, y + r, glyphs[kCellHeight * i + r], colours[i]);
}

void MapToPalette(Canvas& canvas, const Rect& area) {
    const Rect r = ClipRect(area, canvas.Width(), canvas.Height());
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            const Rgb p = canvas.GetPixel(x, y) & 0x00FFFFFF;
            const Rgb mapped = PaletteTable[NearestPaletteIndex(p)].rgb;
            if (mapped != p) canvas.SetPixel(x, y, mapped);
        }
}

void GrabCells(const Canvas& canvas, int x, int y, std::uint8_t* glyphs, std::uint8_t* colours, int count) {
    std::uint8_t colour = kColourBlack;   // the run's colour, carried over blank cells
    for (int i = 0; i < count; ++i) {
        for (int r = 0; r < kCellHeight; ++r) {
            std::uint8_t bits = 0;
            for (int k = 0; k < kCellWidth; ++k) {
                const Rgb p = canvas.GetPixel(x + kCellWidth * i + k, y + r) & 0x00FFFFFF;
                bits = static_cast<std::uint8_t>(bits << 1);
                if (p != kBlack) {
                    bits |= 1;
                    colour = PaletteIndexOf(p);
                }
            }
            glyphs[kCellHeight * i + r] = bits;
        }
        colours[i] = colour;
    }
}

}  // namespace tolvin
