#include "graphics/boot_screen.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tolvin {
namespace {

// A shipped image whose cells all differ, so that a screen cell shows which
// record cell it came from: cell c of a record has row 0 = c + 1 and row 1 =
// the record's mark, colours 1..15.
class BootScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        LayOutShippedImage(image);
        Mark(image.title.glyphs.data(), image.title.colours.data(), kRowCells, 0xA0);
        Mark(image.separator.glyphs.data(), image.separator.colours.data(), kRowCells, 0xB0);
        Mark(image.footer.glyphs.data(), image.footer.colours.data(), kRowCells, 0xC0);
        for (unsigned i = 0; i < kMaxOsEntries; ++i)
            Mark(image.items[i].glyphs.data(), image.items[i].colours.data(), kItemCells,
                 static_cast<std::uint8_t>(0x10 + i));
        h().itemCount = 4;
        h().menuX = 10;
        h().menuY = 2;
        h().autoBoot = 0;
        h().defaultEntry = 1;
    }
    static void Mark(GlyphCell* cells, std::uint8_t* colours, std::size_t count, std::uint8_t mark) {
        for (std::size_t c = 0; c < count; ++c) {
            cells[c].rows[0] = static_cast<std::uint8_t>(c + 1);
            cells[c].rows[1] = mark;
            colours[c] = static_cast<std::uint8_t>(1 + c % 15);
        }
    }
    LoaderHeader& h() { return image.sector0.header; }
    static std::size_t At(unsigned column, unsigned row) { return row * kTextColumns + column; }
    // The glyph shown at a screen cell: (row 0, row 1) of it.
    static std::pair<int, int> Shown(const BootScreen& s, unsigned column, unsigned row) {
        const GlyphCell& g = s.font[s.codes[At(column, row)]];
        return {g.rows[0], g.rows[1]};
    }

    LoaderImage image{};
};

TEST_F(BootScreenTest, DrawsEveryRecordCellInItsPlace) {
    const BootScreen s = ShowBootMenu(image);
    ASSERT_TRUE(s.menuShown);
    const unsigned x = 10, y = 2;
    for (unsigned c = 0; c < 25; ++c) {
        EXPECT_EQ(Shown(s, x + c, y), std::make_pair(int(c + 1), 0xA0)) << c;
        EXPECT_EQ(Shown(s, x + c, y + 5), std::make_pair(int(c + 1), 0xC0)) << c;
    }
    for (unsigned r = 1; r <= 4; ++r) {
        EXPECT_EQ(Shown(s, x, y + r), std::make_pair(1, 0xB0));
        EXPECT_EQ(Shown(s, x + 24, y + r), std::make_pair(25, 0xB0));
    }
    for (unsigned r = 1; r <= 3; ++r)
        for (unsigned c = 0; c < 23; ++c) EXPECT_EQ(Shown(s, x + 1 + c, y + r), std::make_pair(int(c + 1), int(0x10 + r - 1)));
    // The next-device row: separator cells 1..19, then four blank cells.
    for (unsigned c = 1; c <= 19; ++c) EXPECT_EQ(Shown(s, x + c, y + 4), std::make_pair(int(c + 1), 0xB0));
    for (unsigned c = 20; c <= 23; ++c) {
        EXPECT_EQ(s.codes[At(x + c, y + 4)], 0x20);
        EXPECT_EQ(s.attributes[At(x + c, y + 4)], 0);
    }
    EXPECT_EQ(s.codes[At(x + 26, y + 1)], 0x20);   // no countdown
    EXPECT_EQ(s.codes[At(x - 1, y)], 0x20);        // the rest is the cleared screen
    EXPECT_EQ(s.attributes[At(x - 1, y)], 0x07);
}

TEST_F(BootScreenTest, HighlightsTheSelectedRowBetweenItsBorders) {
    h().highlightBackground = 0x40;
    h().highlightForeground = 14;
    struct Case {
        std::uint8_t mode;
        std::uint8_t (*of)(std::uint8_t);
    } cases[] = {
        {kHighlightBlink, [](std::uint8_t a) { return std::uint8_t(a | 0x80); }},
        {kHighlightBackground, [](std::uint8_t a) { return std::uint8_t(a | 0x40); }},
        {kHighlightForeground, [](std::uint8_t) { return std::uint8_t(14); }},
        {kHighlightBoth, [](std::uint8_t) { return std::uint8_t(0x4E); }},
        {kHighlightNone, [](std::uint8_t a) { return a; }},
        {7, [](std::uint8_t a) { return a; }},
    };
    for (const Case& k : cases)
        for (std::uint8_t row : {2, 4}) {   // an item, and the next-device row with its plain cells
            SCOPED_TRACE(testing::Message() << "mode " << int(k.mode) << ", row " << int(row));
            h().highlightMode = k.mode;
            h().defaultEntry = row;
            const BootScreen s = ShowBootMenu(image);
            ASSERT_EQ(s.selectedRow, row);
            const unsigned y = 2u + row;
            for (unsigned c = 1; c <= 23; ++c) {
                const std::uint8_t stored = row == 4 ? (c <= 19 ? image.separator.colours[c] : 0)
                                                     : image.items[row - 1].colours[c - 1];
                EXPECT_EQ(s.attributes[At(10 + c, y)], k.of(stored)) << c;
            }
            EXPECT_EQ(s.attributes[At(10, y)], image.separator.colours[0]);       // the borders keep theirs
            EXPECT_EQ(s.attributes[At(34, y)], image.separator.colours[24]);
            EXPECT_EQ(s.attributes[At(11, y - 1)], row == 4 ? image.items[2].colours[0] : image.items[0].colours[0]);
        }
}

TEST_F(BootScreenTest, StartsOnTheRowTheBootMenuStartsOn) {
    struct Case {
        std::uint8_t defaultEntry, lastSelected;
        unsigned row;
    } cases[] = {{255, 3, 3}, {255, 0, 1}, {255, 5, 1}, {4, 1, 4}, {0, 2, 1}, {5, 2, 1}, {2, 3, 2}};
    for (const Case& k : cases) {
        h().defaultEntry = k.defaultEntry;
        h().lastSelected = k.lastSelected;
        EXPECT_EQ(ShowBootMenu(image).selectedRow, k.row) << int(k.defaultEntry) << " " << int(k.lastSelected);
    }
}

TEST_F(BootScreenTest, ShowsTheCountdownAsTheLoaderRoundsIt) {
    h().autoBoot = 1;
    h().defaultEntry = 2;
    struct Case {
        std::uint16_t ticks;
        unsigned tens, units;
    } cases[] = {{182, 1, 0}, {9, 0, 0}, {10, 0, 1}, {1802, 9, 9}, {1820, 10, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ticks);
        h().timeoutTicks = k.ticks;
        const BootScreen s = ShowBootMenu(image);
        ASSERT_TRUE(s.countingDown);
        const std::size_t tens = At(36, 4), units = At(37, 4);
        EXPECT_EQ(s.codes[tens], 0xFE);
        EXPECT_EQ(s.codes[units], 0xFF);
        EXPECT_EQ(s.attributes[tens], image.digits.colours[0]);   // never highlighted
        // Past digit 9 the glyph comes from the bytes after the digits: zeros.
        const GlyphCell none{};
        const GlyphCell& tensGlyph = k.tens < 10 ? image.digits.glyphs[k.tens] : none;
        EXPECT_EQ(std::memcmp(&s.font[0xFE], &tensGlyph, 16), 0);
        EXPECT_EQ(std::memcmp(&s.font[0xFF], &image.digits.glyphs[k.units], 16), 0);
    }
}

TEST_F(BootScreenTest, NineRowsShowTheDigitsInTheFootersLastCells) {
    h().itemCount = 9;
    h().menuY = 0;
    h().autoBoot = 1;
    h().timeoutTicks = 182;
    const BootScreen s = ShowBootMenu(image);
    EXPECT_EQ(s.codes[At(10 + 23, 10)], 0xFE);
    EXPECT_EQ(s.codes[At(10 + 24, 10)], 0xFF);
    EXPECT_EQ(s.attributes[At(10 + 24, 10)], image.footer.colours[24]);   // the footer's colour, the digit's glyph
    EXPECT_EQ(std::memcmp(&s.font[0xFF], &image.digits.glyphs[0], 16), 0);
    h().autoBoot = 0;
    EXPECT_EQ(Shown(ShowBootMenu(image), 10 + 24, 10), std::make_pair(25, 0xC0));
}

TEST_F(BootScreenTest, HiddenMenuAndDigitsPastTheScreenEdge) {
    h().hideMenu = 1;
    h().autoBoot = 1;
    BootScreen s = ShowBootMenu(image);
    EXPECT_FALSE(s.menuShown);
    for (std::size_t i = 0; i < s.codes.size(); ++i) ASSERT_EQ(s.codes[i], 0x20) << i;

    // menuX 53: the units digit stands at column 80, which the BIOS writes at
    // the start of the next row.
    h().hideMenu = 0;
    h().menuX = 53;
    h().defaultEntry = 1;
    s = ShowBootMenu(image);
    EXPECT_EQ(s.codes[At(79, 3)], 0xFE);
    EXPECT_EQ(s.codes[At(0, 4)], 0xFF);
}

TEST_F(BootScreenTest, DrawsCellsInTheirForegroundAndBackground) {
    h().highlightMode = kHighlightBoth;
    h().highlightBackground = 0x90;   // the blink bit is no background colour
    h().highlightForeground = 12;
    h().defaultEntry = 1;
    const BootScreen s = ShowBootMenu(image);
    RasterCanvas c(3 * 8, 2 * 16);
    DrawBootScreen(s, 10, 2, c, {0, 0, 24, 32});   // title cells 0..2 above item 1's border and cells 1..2
    for (int k = 0; k < 8; ++k) {
        const bool lit = image.items[0].glyphs[1].rows[0] & (0x80 >> k);   // cell 1 of item 1, row 0
        EXPECT_EQ(c.GetPixel(16 + k, 16), lit ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 128)) << k;
    }
    for (int k = 0; k < 8; ++k) {
        const bool lit = image.title.glyphs[0].rows[1] & (0x80 >> k);
        EXPECT_EQ(c.GetPixel(k, 1), lit ? PaletteColour(image.title.colours[0]) : kBlack) << k;
    }
    // Cells beyond the screen are black.
    RasterCanvas outside(16, 16);
    outside.FillRect({0, 0, 16, 16}, MakeRgb(255, 255, 255));
    DrawBootScreen(s, -2, -1, outside, {0, 0, 16, 16});
    EXPECT_EQ(outside.GetPixel(5, 5), kBlack);
}

}  // namespace
}  // namespace tolvin
