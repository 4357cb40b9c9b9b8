// The canvas font outside Windows: FreeType with DejaVu Sans, rendered
// monochrome at the pixel size GDI would give the configured face.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/text_renderer.h"

namespace tolvin {

namespace {

// Where Debian's fonts-dejavu-core puts the face; the first that exists is used.
const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

// Screens are taken as 96 pixels per inch, the usual Windows setting.
constexpr int kPixelsPerInch = 96;

// Decodes the text as UTF-8 when it is valid UTF-8, else byte by byte as
// Latin-1 (the image stores single-byte ANSI texts).
std::vector<char32_t> CodePoints(const std::string& text) {
    std::vector<char32_t> out;
    bool valid = true;
    for (std::size_t i = 0; i < text.size() && valid;) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            valid = false;
            break;
        }
        char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (valid) return out;
    out.clear();
    for (char c : text) out.push_back(static_cast<unsigned char>(c));
    return out;
}

class FreeTypeRenderer final : public TextRenderer {
public:
    FreeTypeRenderer(FT_Library library, FT_Face face) : library_(library), face_(face) {}
    ~FreeTypeRenderer() override {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FreeTypeRenderer(const FreeTypeRenderer&) = delete;
    FreeTypeRenderer& operator=(const FreeTypeRenderer&) = delete;

    TextMask RenderLine(const std::string& text) const override {
        const int ascent = static_cast<int>(face_->size->metrics.ascender >> 6);
        const int descent = static_cast<int>(-(face_->size->metrics.descender >> 6));
        struct Placed {
            int left, top, width, rows, pitch;
            std::vector<std::uint8_t> bits;
        };
        std::vector<Placed> glyphs;
        int pen = 0;
        int right = 0;
        for (char32_t cp : CodePoints(text)) {
            if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
            const FT_GlyphSlot slot = face_->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.width > 0 && bm.rows > 0) {
                Placed g{pen + slot->bitmap_left, ascent - slot->bitmap_top, static_cast<int>(bm.width),
                         static_cast<int>(bm.rows), std::abs(bm.pitch), {}};
                g.bits.assign(bm.buffer, bm.buffer + static_cast<std::size_t>(g.pitch) * bm.rows);
                right = std::max(right, g.left + g.width);
                glyphs.push_back(std::move(g));
            }
            pen += static_cast<int>(slot->advance.x >> 6);
        }
        TextMask mask;
        mask.width = std::max(pen, right);
        mask.height = ascent + descent;
        mask.lit.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);
        for (const Placed& g : glyphs)
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.width; ++c) {
                    const int x = g.left + c;
                    const int y = g.top + r;
                    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
                    if (g.bits[static_cast<std::size_t>(r * g.pitch + c / 8)] & (0x80 >> (c % 8)))
                        mask.lit[static_cast<std::size_t>(y * mask.width + x)] = 1;
                }
        return mask;
    }

private:
    FT_Library library_;
    FT_Face face_;
};

}  // namespace

std::unique_ptr<TextRenderer> CreateUiFont(const std::string& /*face*/, int points, std::string& error) {
    const char* path = nullptr;
    for (const char* candidate : kFontPaths)
        if (access(candidate, R_OK) == 0) {
            path = candidate;
            break;
        }
    if (!path) {
        error = "the font DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType could not be started";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        FT_Done_FreeType(library);
        error = std::string("cannot load the font ") + path;
        return nullptr;
    }
    const int pixels = PointsToPixels(points, kPixelsPerInch);
    if (pixels <= 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        error = "cannot size the font to " + std::to_string(points) + " points";
        return nullptr;
    }
    return std::make_unique<FreeTypeRenderer>(library, face);
}

}  // namespace tolvin
