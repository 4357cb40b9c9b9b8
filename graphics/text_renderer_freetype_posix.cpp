// The canvas font outside Windows: FreeType with DejaVu Sans, rendered
// monochrome at the pixel size GDI would give the configured face. A
// character that DejaVu Sans lacks (Chinese, for one) is drawn with a font
// that has it, found through fontconfig, as GDI's font linking does.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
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

// Faces for the characters the main face lacks: for each character the
// first font in fontconfig's order for the configured face (then sans-serif)
// that has it, opened once per font file and sized like the main face.
class FallbackFaces {
public:
    FallbackFaces(FT_Library library, std::string face, FT_UInt pixels)
        : library_(library), family_(std::move(face)), pixels_(pixels) {}
    ~FallbackFaces() {
        for (auto& [key, face] : opened_)
            if (face) FT_Done_Face(face);
        if (config_) FcConfigDestroy(config_);
    }
    FallbackFaces(const FallbackFaces&) = delete;
    FallbackFaces& operator=(const FallbackFaces&) = delete;

    // A face that has the character; null when no installed font has it.
    FT_Face For(char32_t cp) {
        const auto known = byCharacter_.find(cp);
        if (known != byCharacter_.end()) return known->second;
        FT_Face face = Find(cp);
        byCharacter_[cp] = face;
        return face;
    }

private:
    FT_Face Find(char32_t cp) {
        if (!config_ && !(config_ = FcInitLoadConfigAndFonts())) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, cp);
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
        FT_Face found = nullptr;
        for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
            FcCharSet* has = nullptr;
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                !FcCharSetHasChar(has, cp) ||
                FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            FT_Face face = Open(reinterpret_cast<const char*>(file), index);
            if (face && FT_Get_Char_Index(face, cp) != 0) found = face;
        }
        if (fonts) FcFontSetDestroy(fonts);
        FcPatternDestroy(pattern);
        FcCharSetDestroy(wanted);
        return found;
    }

    FT_Face Open(const std::string& file, int index) {
        const auto key = std::make_pair(file, index);
        const auto known = opened_.find(key);
        if (known != opened_.end()) return known->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file.c_str(), index, &face) != 0) face = nullptr;
        if (face && FT_Set_Pixel_Sizes(face, 0, pixels_) != 0) {
            FT_Done_Face(face);
            face = nullptr;
        }
        opened_[key] = face;
        return face;
    }

    FT_Library library_;
    std::string family_;
    FT_UInt pixels_;
    FcConfig* config_ = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> opened_;
    std::map<char32_t, FT_Face> byCharacter_;
};

class FreeTypeRenderer final : public TextRenderer {
public:
    FreeTypeRenderer(FT_Library library, FT_Face face, const std::string& family, FT_UInt pixels)
        : library_{library}, face_(face), fallback_(library, family, pixels) {}
    ~FreeTypeRenderer() override { FT_Done_Face(face_); }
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
            FT_Face face = face_;
            if (FT_Get_Char_Index(face_, cp) == 0)
                if (FT_Face other = fallback_.For(cp)) face = other;   // else the main face's missing-glyph box
            // Fallback fonts (CJK ones above all) often carry no hinting of their own,
            // and unhinted strokes at this size fall between pixels and vanish in
            // monochrome: the auto-hinter keeps them.
            const FT_Int32 hinting = face == face_ ? 0 : FT_LOAD_FORCE_AUTOHINT;
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | hinting) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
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
    // Declared first, so released last: every face belongs to the library.
    struct Library {
        FT_Library handle;
        ~Library() { FT_Done_FreeType(handle); }
    } library_;
    FT_Face face_;
    mutable FallbackFaces fallback_;
};

}  // namespace

std::unique_ptr<TextRenderer> CreateUiFont(const std::string& face, int points, Failure& failure) {
    const char* path = nullptr;
    for (const char* candidate : kFontPaths)
        if (access(candidate, R_OK) == 0) {
            path = candidate;
            break;
        }
    if (!path) {
        failure = Failure(kTextFontNotInstalled);
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        failure = Failure(kTextFontEngineFailed);
        return nullptr;
    }
    FT_Face main = nullptr;
    if (FT_New_Face(library, path, 0, &main) != 0) {
        FT_Done_FreeType(library);
        failure = Failure(kTextFontNotLoaded, path);
        return nullptr;
    }
    const int pixels = PointsToPixels(points, kPixelsPerInch);
    if (pixels <= 0 || FT_Set_Pixel_Sizes(main, 0, static_cast<FT_UInt>(pixels)) != 0) {
        FT_Done_Face(main);
        FT_Done_FreeType(library);
        failure = Failure(kTextFontNotSized, std::to_string(points));
        return nullptr;
    }
    return std::make_unique<FreeTypeRenderer>(library, main, face, static_cast<FT_UInt>(pixels));
}

}  // namespace tolvin
