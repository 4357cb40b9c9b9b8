// Menu texts drawn with the canvas font.
//
// A renderer turns one line of text into a mask of lit pixels; DrawTextLine
// lays the mask on a canvas. Glyphs are drawn without smoothing: a smoothed
// edge pixel is a shade that is not a palette colour, so the glyph codec
// would give its cell colour 0 and the text would vanish at boot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/texts.h"
#include "graphics/canvas.h"

namespace tolvin {

// One rendered line: width x height pixels, rows from the top; height is the
// font's line height (ascent + descent), the text's origin is (0, 0).
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> lit;   // 1 for a pixel of the text
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
    }
};

class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // Renders the bytes of text (ANSI or UTF-8) as one line; control
    // characters and prefixes have no special meaning.
    virtual TextMask RenderLine(const std::string& text) const = 0;
};

// Draws text as one line, left-aligned at area.left, centred vertically in
// area and clipped to it: lit pixels take colour, the rest stays as it was.
void DrawTextLine(Canvas& canvas, const TextRenderer& font, const std::string& text, const Rect& area, Rgb colour);

// Pixel height of a font of the given points at the given pixels per inch,
// rounded to the nearest (halves away from zero), as the system's
// multiply-divide does.
int PointsToPixels(int points, int pixelsPerInch);

// The canvas font: face (string 1006, "Tahoma" in English) at the given
// points, normal weight. Windows draws with GDI, whose font linking supplies
// the characters the face lacks; elsewhere FreeType draws DejaVu Sans at the
// same pixel size, and a character DejaVu Sans lacks with the first font that
// fontconfig offers for the face (then for sans-serif) that has it. Null when
// no font can be made; failure then says why.
std::unique_ptr<TextRenderer> CreateUiFont(const std::string& face, int points, Failure& failure);

}  // namespace tolvin
