#include "graphics/boot_screen.h"

#include <cstring>

#include "graphics/glyph_codec.h"

namespace tolvin {

namespace {

constexpr std::uint8_t kClearedAttribute = 0x07;   // the screen is cleared to grey on black
constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kLeftBorderCode = 0x19;
constexpr std::uint8_t kFirstContentCode = 0x1B;
constexpr std::uint8_t kTensDigitCode = 0xFE;
constexpr unsigned kNextDeviceGlyphCells = 19;   // then four plain cells up to the right border
constexpr unsigned kCountdownColumn = 26;        // from menuX
constexpr std::size_t kDigitGlyphsOffset = offsetof(LoaderImage, digits);

// What the loader's cell writer does, one cell at a time (PutMenuCells):
// load the glyph under the next code, write the code with the attribute at the
// cursor, highlighted on the selected row between the borders.
class MenuWriter {
public:
    MenuWriter(BootScreen& screen, const LoaderHeader& header) : s_(screen), h_(header) {}

    void MoveTo(unsigned column, unsigned row) {
        column_ = column;
        row_ = row;
    }
    void SetDrawnRow(unsigned drawnRow) { drawnRow_ = drawnRow; }
    void SetCode(std::uint8_t code) { code_ = code; }

    // count cells; glyphs null: plain spaces; colours null: attribute 0.
    void Put(const GlyphCell* glyphs, const std::uint8_t* colours, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            if (code_ == kSpace) ++code_;
            if (glyphs) s_.font[code_] = glyphs[i];
            std::uint8_t attribute = colours ? colours[i] : 0;
            const unsigned fromLeft = column_ - h_.menuX;   // wraps below menuX: never 1..23 then
            if (drawnRow_ == s_.selectedRow && fromLeft >= 1 && fromLeft <= kItemCells)
                attribute = HighlightedAttribute(h_, attribute);
            // The BIOS writes at row x 80 + column: a column past 79 runs on into the next row.
            const std::size_t at = static_cast<std::size_t>(row_) * kTextColumns + column_;
            const std::uint8_t code = glyphs ? code_++ : kSpace;
            if (at < s_.codes.size()) {
                s_.codes[at] = code;
                s_.attributes[at] = attribute;
            }
            ++column_;
        }
    }

private:
    BootScreen& s_;
    const LoaderHeader& h_;
    unsigned column_ = 0;
    unsigned row_ = 0;
    unsigned drawnRow_ = 0;
    std::uint8_t code_ = 0;
};

// Seconds from ticks as the loader rounds them: ticks / 18.2, halves upward.
unsigned CountdownSeconds(unsigned ticks) {
    const unsigned tenths = ticks * 10;
    return tenths / 182 + (tenths % 182 >= 91 ? 1 : 0);
}

// The digit glyph the loader takes for d: 16 bytes from the digit record on,
// also past digit 9 (a countdown of 100 seconds or more). Memory beyond the
// image buffer is not known here and counts as blank.
GlyphCell DigitGlyph(const LoaderImage& image, unsigned d) {
    GlyphCell cell{};
    const std::size_t at = kDigitGlyphsOffset + std::size_t{16} * d;
    if (at + sizeof cell <= sizeof image) std::memcpy(cell.rows.data(), image.bytes() + at, sizeof cell);
    return cell;
}

}  // namespace

std::uint8_t HighlightedAttribute(const LoaderHeader& header, std::uint8_t attribute) {
    switch (header.highlightMode) {
        case kHighlightBlink: return static_cast<std::uint8_t>(attribute | 0x80);
        case kHighlightBackground: return static_cast<std::uint8_t>(attribute | header.highlightBackground);
        case kHighlightForeground: return header.highlightForeground;
        case kHighlightBoth: return static_cast<std::uint8_t>(header.highlightForeground | header.highlightBackground);
        default: return attribute;
    }
}

BootScreen ShowBootMenu(const LoaderImage& image) {
    const LoaderHeader& h = image.sector0.header;
    BootScreen screen;
    screen.codes.fill(kSpace);
    screen.attributes.fill(kClearedAttribute);
    screen.selectedRow = MenuStartRow(h);
    screen.countingDown = h.autoBoot != 0;
    screen.countdown = CountdownSeconds(h.timeoutTicks);
    if (h.hideMenu) return screen;
    screen.menuShown = true;

    const unsigned n = MenuItemCount(h);
    const unsigned x = h.menuX;
    const unsigned y = h.menuY;
    MenuWriter w(screen, h);
    w.MoveTo(x, y);
    w.Put(image.title.glyphs.data(), image.title.colours.data(), kRowCells);

    const GlyphRow& sep = image.separator;
    for (unsigned r = 1; r <= n; ++r) {
        w.SetDrawnRow(r);
        w.SetCode(kLeftBorderCode);
        w.MoveTo(x, y + r);
        w.Put(&sep.glyphs[0], &sep.colours[0], 1);
        w.MoveTo(x + kRowCells - 1, y + r);   // the right border takes the next code, 0x1A
        w.Put(&sep.glyphs[kRowCells - 1], &sep.colours[kRowCells - 1], 1);
    }
    w.SetCode(kFirstContentCode);
    for (unsigned r = 1; r <= n; ++r) {
        w.SetDrawnRow(r);
        w.MoveTo(x + 1, y + r);
        if (r < n) {
            w.Put(image.items[r - 1].glyphs.data(), image.items[r - 1].colours.data(), kItemCells);
        } else {
            w.Put(&sep.glyphs[1], &sep.colours[1], kNextDeviceGlyphCells);
            w.Put(nullptr, nullptr, kItemCells - kNextDeviceGlyphCells);
        }
    }
    w.SetDrawnRow(n + 1);
    w.MoveTo(x, y + n + 1);
    w.Put(image.footer.glyphs.data(), image.footer.colours.data(), kRowCells);

    if (screen.countingDown) {
        w.SetCode(kTensDigitCode);
        w.MoveTo(x + kCountdownColumn, y + screen.selectedRow);
        const GlyphCell digits[] = {DigitGlyph(image, screen.countdown / 10), DigitGlyph(image, screen.countdown % 10)};
        const std::uint8_t colours[] = {image.digits.colours[0], image.digits.colours[0]};
        w.Put(digits, colours, 2);
    }
    return screen;
}

void DrawBootScreen(const BootScreen& screen, int column, int row, Canvas& target, const Rect& area) {
    target.FillRect(area, kBlack);
    for (int cy = 0; cy * kCellHeight < area.height; ++cy)
        for (int cx = 0; cx * kCellWidth < area.width; ++cx) {
            const int c = column + cx;
            const int r = row + cy;
            if (c < 0 || r < 0 || c >= kTextColumns || r >= kTextRows) continue;
            const std::size_t at = static_cast<std::size_t>(r) * kTextColumns + static_cast<std::size_t>(c);
            const std::uint8_t attribute = screen.attributes[at];
            const Rgb foreground = PaletteColour(attribute);
            const Rgb background = PaletteColour(static_cast<std::uint8_t>((attribute >> 4) & 0x07));
            const GlyphCell& glyph = screen.font[screen.codes[at]];
            for (int py = 0; py < kCellHeight && cy * kCellHeight + py < area.height; ++py)
                for (int px = 0; px < kCellWidth && cx * kCellWidth + px < area.width; ++px) {
                    const bool lit = glyph.rows[static_cast<std::size_t>(py)] & (0x80 >> px);
                    target.SetPixel(area.left + cx * kCellWidth + px, area.top + cy * kCellHeight + py,
                                    lit ? foreground : background);
                }
        }
}

}  // namespace tolvin
