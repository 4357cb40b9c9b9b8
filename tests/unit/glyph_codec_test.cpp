#include "graphics/glyph_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/canvas_kinds.h"

namespace tolvin {
namespace {

using test::OnEachCanvas;

constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kGreen = MakeRgb(0, 255, 0);
constexpr Rgb kBlue = MakeRgb(0, 0, 255);
constexpr Rgb kYellow = MakeRgb(255, 255, 0);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kOffPalette = MakeRgb(64, 64, 64);

// A glyph with something in every row: a diagonal and a frame.
std::array<std::uint8_t, 16> SampleGlyph() {
    std::array<std::uint8_t, 16> g{};
    for (int r = 0; r < 16; ++r) g[r] = static_cast<std::uint8_t>((0x80 >> (r % 8)) | 0x01);
    return g;
}

// Paints the glyph's lit pixels of cell `cell` with the colour of each pixel.
template <typename ColourAt>
void Paint(Canvas& c, int cell, const std::array<std::uint8_t, 16>& glyph, ColourAt colourAt) {
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 8; ++k)
            if (glyph[r] & (0x80 >> k)) c.SetPixel(8 * cell + k, r, colourAt(r, k));
}

struct Grabbed {
    std::vector<std::uint8_t> glyphs;
    std::vector<std::uint8_t> colours;
};
Grabbed Grab(const Canvas& c, int x, int y, int cells) {
    Grabbed g{std::vector<std::uint8_t>(16 * cells), std::vector<std::uint8_t>(cells)};
    GrabCells(c, x, y, g.glyphs.data(), g.colours.data(), cells);
    return g;
}

TEST(Palette, LooksUpColoursAndIndices) {
    EXPECT_EQ(PaletteColour(0x1F), kWhite);          // the attribute's background nibble is ignored
    EXPECT_EQ(PaletteColour(0x0C), kRed);
    EXPECT_EQ(PaletteIndexOf(MakeRgb(192, 192, 192)), 7);
    EXPECT_EQ(PaletteIndexOf(MakeRgb(128, 128, 128)), 8);
    EXPECT_EQ(PaletteIndexOf(kGreen), 10);
    EXPECT_EQ(PaletteIndexOf(kOffPalette), 0);       // no nearest-colour search
    EXPECT_EQ(PaletteIndexOf(MakeRgb(254, 0, 0)), 0);
    EXPECT_EQ(PaletteIndexOf(kYellow | 0xFF000000u), 14);   // the top byte is not a colour
    for (std::uint8_t i = 0; i < 16; ++i) EXPECT_EQ(PaletteIndexOf(PaletteColour(i)), i);
}

TEST(Palette, FindsTheNearestColour) {
    struct Case {
        Rgb rgb;
        std::uint8_t index;
    } cases[] = {
        {MakeRgb(254, 0, 0), kColourRed},
        {MakeRgb(100, 100, 100), kColourDarkGray},
        {MakeRgb(200, 200, 200), kColourGray},
        {MakeRgb(10, 0, 110), kColourDarkBlue},
        {MakeRgb(250, 235, 30), kColourYellow},
        {MakeRgb(40, 40, 40), kColourBlack},
        {kOffPalette, kColourBlack},   // as near to black as to dark grey: the lower index
        {kYellow | 0xFF000000u, kColourYellow},
    };
    for (const Case& k : cases) EXPECT_EQ(NearestPaletteIndex(k.rgb), k.index) << std::hex << k.rgb;
    for (std::uint8_t i = 0; i < 16; ++i) EXPECT_EQ(NearestPaletteIndex(PaletteColour(i)), i);
}

TEST(FillPattern, StoresThePatternInEveryWholeWord) {
    std::array<std::uint8_t, 40> bytes{};
    bytes.fill(0xEE);
    EXPECT_EQ(FillPattern(bytes.data(), 36, 0x0A0B0C0Du), 0x0A0B0C0Du);
    for (std::size_t i = 0; i < 36; i += 4) {
        EXPECT_EQ(bytes[i], 0x0D);
        EXPECT_EQ(bytes[i + 3], 0x0A);
    }
    EXPECT_EQ(bytes[36], 0xEE);   // nothing past count
}

TEST_P(OnEachCanvas, DrawCellRowSetsLitPixelsAndBlacksTheRest) {
    auto c = Make(10, 1);
    c->FillRect({0, 0, 10, 1}, kWhite);
    DrawCellRow(*c, 1, 0, 0x81, 14);
    EXPECT_EQ(c->GetPixel(0, 0), kWhite);   // outside the cell
    EXPECT_EQ(c->GetPixel(1, 0), kYellow);
    for (int x = 2; x <= 7; ++x) EXPECT_EQ(c->GetPixel(x, 0), kBlack) << x;
    EXPECT_EQ(c->GetPixel(8, 0), kYellow);
    EXPECT_EQ(c->GetPixel(9, 0), kWhite);
}

// Cells painted in different ways, and the colour each must grab as.
TEST_P(OnEachCanvas, GrabsTheColourOfTheLastLitPixel) {
    struct Case {
        const char* what;
        Rgb early;        // colour of the lit pixels in rows 0..7
        Rgb late;         // colour of the lit pixels in rows 8..15
        std::uint8_t colour;
    };
    const Case cases[] = {
        {"all red", kRed, kRed, 12},
        {"two colours: the later one wins", kGreen, kBlue, 9},
        {"off-palette last pixel gives black", kRed, kOffPalette, 0},
        {"off-palette early pixel is still lit", kOffPalette, kYellow, 14},
    };
    const auto glyph = SampleGlyph();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto c = Make(8, 16);
        Paint(*c, 0, glyph, [&](int r, int) { return r < 8 ? k.early : k.late; });
        const Grabbed g = Grab(*c, 0, 0, 1);
        EXPECT_EQ(g.colours[0], k.colour);
        EXPECT_TRUE(std::equal(glyph.begin(), glyph.end(), g.glyphs.begin()));   // every non-black pixel is lit

        // Drawn back, every lit pixel has the one colour of the cell.
        DrawCells(*c, g.glyphs.data(), g.colours.data(), 0, 0, 1);
        for (int r = 0; r < 16; ++r)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(c->GetPixel(x, r), (glyph[r] & (0x80 >> x)) ? PaletteColour(k.colour) : kBlack);
    }
}

TEST_P(OnEachCanvas, BlankCellsCarryTheRunColour) {
    auto c = Make(40, 16);
    const auto glyph = SampleGlyph();
    // blank, yellow, blank, red, blank
    Paint(*c, 1, glyph, [](int, int) { return kYellow; });
    Paint(*c, 3, glyph, [](int, int) { return kRed; });
    const Grabbed g = Grab(*c, 0, 0, 5);
    EXPECT_EQ(g.colours, (std::vector<std::uint8_t>{0, 14, 14, 12, 12}));
    for (int cell : {0, 2, 4})
        for (int r = 0; r < 16; ++r) EXPECT_EQ(g.glyphs[16 * cell + r], 0) << cell;
}

TEST_P(OnEachCanvas, DrawnCellsGrabBackUnchanged) {
    std::vector<std::uint8_t> glyphs(16 * 25), colours(25);
    for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(1 + i % 15);
    auto c = Make(200, 32);
    DrawCells(*c, glyphs.data(), colours.data(), 0, 16, 25);
    const Grabbed g = Grab(*c, 0, 16, 25);
    EXPECT_EQ(g.glyphs, glyphs);
    EXPECT_EQ(g.colours, colours);
}

TEST_P(OnEachCanvas, PixelsOffTheSurfaceReadAsBlack) {
    auto c = Make(12, 10);
    c->FillRect({0, 0, 12, 10}, kRed);
    const Grabbed g = Grab(*c, 8, 4, 1);   // 4 columns and 10 rows of the cell lie off the surface
    for (int r = 0; r < 16; ++r) EXPECT_EQ(g.glyphs[r], r < 6 ? 0xF0 : 0x00) << r;
    EXPECT_EQ(g.colours[0], 12);
}

TEST_P(OnEachCanvas, CopiesAndFillsClipToTheSurface) {
    auto c = Make(20, 20);
    c->FillRect({-5, -5, 10, 10}, kBlue);
    EXPECT_EQ(c->GetPixel(4, 4), kBlue);
    EXPECT_EQ(c->GetPixel(5, 5), kBlack);
    auto other = Make(4, 4);
    other->FillRect({0, 0, 4, 4}, kGreen);
    c->CopyFrom(*other, {2, 2, 4, 4}, 10, 10);   // half of it lies outside the source: black
    EXPECT_EQ(c->GetPixel(10, 10), kGreen);
    EXPECT_EQ(c->GetPixel(11, 11), kGreen);
    EXPECT_EQ(c->GetPixel(12, 12), kBlack);
    c->CopyFrom(*c, {0, 0, 6, 6}, 2, 2);   // overlapping copy within one surface
    EXPECT_EQ(c->GetPixel(6, 6), kBlue);
    EXPECT_EQ(c->GetPixel(7, 7), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Raster, OnEachCanvas, ::testing::Values(test::RasterKind()));

}  // namespace
}  // namespace tolvin
