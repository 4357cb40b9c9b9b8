#include "graphics/preview_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/default_pictures.h"
#include "graphics/glyph_codec.h"
#include "graphics/graphics_backend.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

constexpr Rgb kBlue = MakeRgb(0, 0, 255);
constexpr Rgb kGreen = MakeRgb(0, 255, 0);
constexpr Rgb kRed = MakeRgb(255, 0, 0);

class Composition : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreatePreviewCanvas(canvas, Language::English, reporter)) << Errors();
        ASSERT_TRUE(canvas.backgroundPicture);
        header().itemCount = 4;
        header().highlightMode = kHighlightBackground;
        header().highlightBackground = 0x10;
        header().highlightForeground = 15;
    }
    void TearDown() override { DestroyPreviewCanvas(canvas); }

    LoaderHeader& header() { return image.sector0.header; }
    Canvas& surface() { return *canvas.surface; }
    std::string Errors() const {
        std::string all;
        for (const auto& e : reporter.errors) all += e + "\n";
        return all;
    }
    // The default menu: the background's rows and the items' texts in green.
    void BuildDefaultMenu() {
        ASSERT_TRUE(ApplyBackground(canvas, image, header(), *canvas.backgroundPicture, reporter));
        for (unsigned i = 1; i < header().itemCount; ++i) {
            const std::string text = FormatText(MessageText(kTextOsNumber), i);
            std::memcpy(image.items[i - 1].text.data(), text.data(), text.size());
        }
        RenderAllItemTexts(canvas, image, header());
        GrabAllRows(canvas, image, header());
        ComposeMenu(canvas, image, header());
    }
    // Lit pixels in the rectangle, and how many of them have the given colour.
    int LitPixels(const Rect& r, Rgb colour = 0xFFFFFFFF) {
        int n = 0;
        for (int y = r.top; y < r.top + r.height; ++y)
            for (int x = r.left; x < r.left + r.width; ++x) {
                const Rgb p = surface().GetPixel(x, y);
                if (p != kBlack && (colour == 0xFFFFFFFF || p == colour)) ++n;
            }
        return n;
    }

    test::RecordingReporter reporter;
    PreviewCanvas canvas;
    LoaderImage image{};
};

// A picture as the platform's loader reads it from a file (GDI on Windows).
std::unique_ptr<Canvas> LoadEncoded(const std::vector<std::uint8_t>& bmp) {
    test::TempFile file("tolvin-picture");
    file.Write(bmp);
    Failure error;
    auto picture = LoadPictureFile(file.path(), error);
    EXPECT_TRUE(picture) << FailureText(error);
    return picture;
}

struct Cells {
    std::vector<std::uint8_t> glyphs;
    std::vector<std::uint8_t> colours;
    bool operator==(const Cells&) const = default;
};
Cells GrabbedAt(const Canvas& c, int x, int y, int count) {
    Cells k{std::vector<std::uint8_t>(16 * static_cast<std::size_t>(count)), std::vector<std::uint8_t>(static_cast<std::size_t>(count))};
    GrabCells(c, x, y, k.glyphs.data(), k.colours.data(), count);
    return k;
}
template <typename Record>
Cells CellsOf(const Record& r, int count) {
    const auto* g = reinterpret_cast<const std::uint8_t*>(r.glyphs.data());
    return {{g, g + 16 * count}, {r.colours.begin(), r.colours.begin() + count}};
}

TEST_F(Composition, MenuHeightFollowsItemCountWithinTheBootRange) {
    struct Case {
        unsigned itemCount;
        int height;
    } cases[] = {{2, 64}, {9, 176}, {6, 128}, {0, 64}, {1, 64}, {10, 176}, {255, 176}};
    for (const Case& k : cases) {
        header().itemCount = static_cast<std::uint8_t>(k.itemCount);
        EXPECT_EQ(MenuHeight(header()), k.height) << k.itemCount;
    }
}

TEST_F(Composition, ComposedMenuFillsExactlyItsRows) {
    for (unsigned count : {2u, 9u}) {
        SCOPED_TRACE(count);
        header().itemCount = static_cast<std::uint8_t>(count);
        surface().FillRect({0, 0, 300, 300}, kRed);   // leftovers of an earlier, larger menu
        // Every cell of the footer lit, so that the footer's last row shows.
        image.footer.glyphs.fill(GlyphCell{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF}});
        image.footer.colours.fill(kColourBlue);
        ComposeMenu(canvas, image, header());
        const int height = MenuHeight(header());
        EXPECT_EQ(LitPixels({0, height - 16, 200, 16}, kBlue), 200 * 16);
        EXPECT_EQ(LitPixels({0, height, 300, 300 - height}), 0);   // the rest of the square is cleared
        EXPECT_EQ(LitPixels({200, 0, 100, 300}), 0);
    }
}

TEST_F(Composition, DefaultBackgroundGivesBordersAndTheNextDeviceRow) {
    const Canvas& picture = *canvas.backgroundPicture;
    ASSERT_EQ(picture.Width(), 200);
    ASSERT_EQ(picture.Height(), 48);
    ASSERT_TRUE(ApplyBackground(canvas, image, header(), picture, reporter));
    const unsigned n = header().itemCount;
    // Before any composition the canvas holds the picture's own pixels.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 16; ++y) {
            ASSERT_EQ(surface().GetPixel(x, y), picture.GetPixel(x, y));
            ASSERT_EQ(surface().GetPixel(x, 16 * static_cast<int>(n) + y), picture.GetPixel(x, 16 + y));
            ASSERT_EQ(surface().GetPixel(x, 16 * static_cast<int>(n + 1) + y), picture.GetPixel(x, 32 + y));
        }
    ComposeMenu(canvas, image, header());
    for (unsigned r = 1; r <= n; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(LitPixels({0, 16 * static_cast<int>(r), 8, 16}, kBlue), 8 * 16);     // left bar
        EXPECT_EQ(LitPixels({192, 16 * static_cast<int>(r), 8, 16}, kBlue), 8 * 16);   // right bar
    }
    EXPECT_EQ(image.separator.colours[0], kColourBlue);
    EXPECT_EQ(image.separator.colours[24], kColourBlue);
    // The next-device row: a yellow icon and green words, nothing in the four
    // cells that the boot menu leaves out.
    const int y = 16 * static_cast<int>(n);
    EXPECT_GT(LitPixels({8, y, 16, 16}, MakeRgb(255, 255, 0)), 20);
    EXPECT_GT(LitPixels({24, y, 136, 16}, kGreen), 100);
    EXPECT_EQ(LitPixels({160, y, 32, 16}), 0);
}

TEST_F(Composition, SmallPicturesAreRefusedAndChangeNothing) {
    ApplyBackground(canvas, image, header(), *canvas.backgroundPicture, reporter);
    const LoaderImage before = image;
    RasterCanvas before_canvas(kPreviewCanvasWidth, kPreviewCanvasHeight);
    before_canvas.CopyFrom(surface(), {0, 0, kPreviewCanvasWidth, kPreviewCanvasHeight}, 0, 0);

    RasterCanvas narrow(199, 48), low(200, 47), tiny(15, 16), thin(184, 15);
    narrow.FillRect({0, 0, 199, 48}, kRed);
    EXPECT_FALSE(ApplyBackground(canvas, image, header(), narrow, reporter));
    EXPECT_FALSE(ApplyBackground(canvas, image, header(), low, reporter));
    EXPECT_FALSE(RenderItemPicture(canvas, image, 1, tiny, reporter));
    EXPECT_FALSE(RenderItemPicture(canvas, image, 1, thin, reporter));
    ASSERT_EQ(reporter.warnings.size(), 4u);
    EXPECT_EQ(reporter.warnings[0], MessageText(kTextBitmapHint));
    // The Chinese text shows the size of the refused picture.
    canvas.language = Language::SimplifiedChinese;
    EXPECT_FALSE(ApplyBackground(canvas, image, header(), narrow, reporter));
    EXPECT_NE(reporter.warnings.back().find("199"), std::string::npos);
    EXPECT_NE(reporter.warnings.back().find("48"), std::string::npos);

    EXPECT_EQ(std::memcmp(&before, &image, sizeof image), 0);
    for (int y = 0; y < kPreviewCanvasHeight; y += 3)
        for (int x = 0; x < kPreviewCanvasWidth; x += 3)
            ASSERT_EQ(surface().GetPixel(x, y), before_canvas.GetPixel(x, y)) << x << "," << y;
}

TEST_F(Composition, LongTextIsStoredCutAndDrawnBeforeTheLastCell) {
    const std::string text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";   // 40 characters
    RenderItemText(canvas, image, 2, text, kColourRed);
    const MenuItemRecord& r = image.items[1];
    EXPECT_EQ(std::string(r.text.begin(), r.text.end()), text.substr(0, 32));   // no NUL
    for (std::uint8_t c : r.colours) EXPECT_EQ(c, kColourRed);
    for (std::uint8_t b : r.glyphs[22].rows) EXPECT_EQ(b, 0);    // the 23rd cell stays blank
    EXPECT_GT(LitPixels({8, 32, 176, 16}, kRed), 150);           // text up to x 184...
    EXPECT_EQ(LitPixels({184, 32, 16, 16}), 0);                  // ...and nothing after it
    EXPECT_EQ(LitPixels({8, 16, 184, 16}) + LitPixels({8, 48, 184, 16}), 0);   // neighbours untouched

    RenderItemText(canvas, image, 2, "Short", kColourGreen);   // a shorter text pads with NUL
    EXPECT_EQ(std::string(r.text.data()), "Short");
    for (std::size_t i = 5; i < r.text.size(); ++i) EXPECT_EQ(r.text[i], 0);
}

TEST_F(Composition, DefaultItemsAreGreen) {
    BuildDefaultMenu();
    for (unsigned i = 1; i < header().itemCount; ++i) {
        SCOPED_TRACE(i);
        const MenuItemRecord& r = image.items[i - 1];
        EXPECT_EQ(StoredItemText(r), "* This is OS " + std::to_string(i) + ".");
        for (int cell = 0; cell < 23; ++cell) EXPECT_EQ(r.colours[static_cast<std::size_t>(cell)], kColourGreen);
        EXPECT_GT(LitPixels({8, 16 * static_cast<int>(i), 184, 16}, kGreen), 50);
        EXPECT_EQ(LitPixels({8, 16 * static_cast<int>(i), 184, 16}),
                  LitPixels({8, 16 * static_cast<int>(i), 184, 16}, kGreen));
    }
    // Mode 1: green text on the highlight's background colour.
    DrawHighlightSample(canvas, image, header(), 1);
    const Rect sample = kHighlightSampleArea;
    EXPECT_GT(LitPixels(sample, kGreen), 50);
    EXPECT_EQ(LitPixels(sample, PaletteColour(1)) + LitPixels(sample, kGreen), sample.width * sample.height);
}

// Stored texts are bytes of the canvas's code page: the default path draws
// the first 23 characters of the text they stand for (a Chinese character is
// one character of two bytes) and leaves the stored bytes as they are.
TEST_F(Composition, DefaultTextsDrawTwentyThreeCharactersOfTheCodepage) {
    canvas.codepage = OpenCodepage(kCodepageChinese);
    ASSERT_TRUE(canvas.codepage);
    const std::string chinese = FormatText(MessageText(kTextOsNumber, Language::SimplifiedChinese), 1);
    const std::string longer = "\xe4\xb8\x80" + std::string(22, 'x') + "yz";   // 25 characters
    for (const auto& [text, drawn] : {std::pair{chinese, chinese}, std::pair{longer, longer.substr(0, 25)}}) {
        SCOPED_TRACE(text);
        const std::string stored = EncodeFieldText(text, *canvas.codepage, 32).bytes;
        DrawItemText(canvas, image, 1, drawn, kColourGreen);
        const MenuItemRecord expected = image.items[0];
        image.items[0] = MenuItemRecord{};
        std::memcpy(image.items[0].text.data(), stored.data(), stored.size());
        RenderAllItemTexts(canvas, image, header());
        EXPECT_EQ(StoredItemText(image.items[0]), stored);
        EXPECT_EQ(std::memcmp(&image.items[0].glyphs, &expected.glyphs, sizeof expected.glyphs), 0);
        EXPECT_EQ(image.items[0].colours, expected.colours);
    }
    EXPECT_EQ(StoredItemText(image.items[0]).size(), 26u);   // the longer one: 2 + 24 bytes
}

// Characters that the canvas font lacks come from a font that has them, so
// different characters give different glyphs in either script (not one
// missing-glyph box for all).
TEST_F(Composition, ChineseAndLatinCharactersGiveTheirOwnGlyphs) {
#ifdef _WIN32
    GTEST_SKIP() << "GDI's font linking is the system's own; the test's Wine prefix has no Chinese font linked";
#endif
    const std::vector<std::string> characters = {"启", "动", "中", "文", "系", "B", "o", "t"};
    std::vector<TextMask> masks;
    for (const std::string& c : characters) {
        masks.push_back(canvas.font->RenderLine(c));
        const auto lit = std::count(masks.back().lit.begin(), masks.back().lit.end(), 1);
        EXPECT_GT(lit, c.size() > 1 ? 20 : 8) << c;
    }
    for (std::size_t a = 0; a < masks.size(); ++a)
        for (std::size_t b = a + 1; b < masks.size(); ++b)
            EXPECT_FALSE(masks[a].width == masks[b].width && masks[a].lit == masks[b].lit)
                << characters[a] << " and " << characters[b] << " look alike";

    // In the item cells too, mixed with Latin text.
    RenderItemText(canvas, image, 1, "启动", kColourWhite);
    RenderItemText(canvas, image, 2, "中文", kColourWhite);
    RenderItemText(canvas, image, 3, "启动 Linux", kColourWhite);
    EXPECT_NE(CellsOf(image.items[0], 23), CellsOf(image.items[1], 23));
    EXPECT_EQ(CellsOf(image.items[2], 2).glyphs, CellsOf(image.items[0], 2).glyphs);   // the same two characters
    EXPECT_GT(LitPixels({8 + 24, 48, 160, 16}, MakeRgb(255, 255, 255)), 40);           // and "Linux" after them
}

TEST_F(Composition, HighlightSampleFollowsTheMode) {
    RenderItemText(canvas, image, 1, "Sample", kColourCyan);
    header().highlightBackground = 0x40;   // dark red bar
    header().highlightForeground = 14;     // yellow text
    const Rgb cyan = PaletteColour(kColourCyan), darkRed = PaletteColour(4), yellow = PaletteColour(14);
    struct Case {
        std::uint8_t mode;
        Rgb text;
        Rgb bar;
    } cases[] = {{1, cyan, darkRed}, {2, yellow, kBlack}, {3, yellow, darkRed}, {0, cyan, kBlack}, {4, cyan, kBlack},
                 {7, cyan, kBlack}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.mode));
        header().highlightMode = k.mode;
        DrawHighlightSample(canvas, image, header(), 1);
        const Rect s = kHighlightSampleArea;
        EXPECT_EQ(surface().GetPixel(s.left + s.width - 1, s.top), k.bar);
        const int text = LitPixels(s, k.text);
        EXPECT_GT(text, 20);
        if (k.bar != kBlack) {
            EXPECT_EQ(text + LitPixels(s, k.bar), s.width * s.height);
        } else {
            EXPECT_EQ(text, LitPixels(s));
        }
        EXPECT_EQ(LitPixels({384, 500, 76, 16}), 0);   // clipped to the sample area
    }
}

TEST_F(Composition, ItemPictureFillsTheItemAndKeepsItsText) {
    RenderItemText(canvas, image, 3, "Old text", kColourWhite);
    RasterCanvas picture(100, 20);   // narrower than the item, taller than a row
    picture.FillRect({0, 0, 100, 20}, kRed);
    picture.FillRect({50, 0, 50, 20}, MakeRgb(0, 0, 128));
    EXPECT_TRUE(RenderItemPicture(canvas, image, 3, picture, reporter));
    const MenuItemRecord& r = image.items[2];
    EXPECT_EQ(StoredItemText(r), "Old text");
    for (std::size_t i = 23; i < 32; ++i) EXPECT_EQ(r.colours[i], kColourWhite);
    for (int cell = 0; cell < 6; ++cell) EXPECT_EQ(r.colours[static_cast<std::size_t>(cell)], kColourRed) << cell;
    EXPECT_EQ(r.colours[6], kColourDarkBlue);   // pixels 48..55: red then dark blue, the last one wins
    EXPECT_EQ(r.colours[6 + 6], kColourDarkBlue);
    EXPECT_EQ(LitPixels({8, 48, 100, 16}), 100 * 16);
    EXPECT_EQ(LitPixels({108, 48, 84, 16}), 0);   // beyond the picture: black
    EXPECT_EQ(LitPixels({8, 64, 184, 16}), 0);    // rows 16 and up of the picture are not used
    EXPECT_FALSE(RenderItemPicture(canvas, image, 0, picture, reporter));   // no such item
    EXPECT_FALSE(RenderItemPicture(canvas, image, 9, picture, reporter));
}

// A picture that holds only table colours gives, at every depth, exactly the
// cells that grabbing its own pixels gives.
TEST_F(Composition, PicturesOfTableColoursKeepTheirCellsAtEveryDepth) {
    const Canvas& art = *canvas.backgroundPicture;   // 4 bits, table colours only
    std::vector<Rgb> table;
    for (const PaletteEntry& e : PaletteTable) table.push_back(e.rgb);
    RasterCanvas twoColours(200, 48);   // for 1 bit: the art's lit pixels in yellow
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 200; ++x)
            if (art.GetPixel(x, y) != kBlack) twoColours.SetPixel(x, y, MakeRgb(255, 255, 0));
    struct Case {
        const char* what;
        const Canvas& source;
        unsigned bits;
        std::vector<Rgb> palette;
    } cases[] = {
        {"1 bit", twoColours, 1, {kBlack, MakeRgb(255, 255, 0)}},
        {"4 bits", art, 4, table},
        {"8 bits", art, 8, table},
        {"24 bits", art, 24, {}},
        {"32 bits", art, 32, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto picture = LoadEncoded(test::EncodeBmp(k.source, k.bits, k.palette));
        ASSERT_TRUE(picture);
        ASSERT_TRUE(ApplyBackground(canvas, image, header(), *picture, reporter));
        EXPECT_EQ(CellsOf(image.title, 25), GrabbedAt(k.source, 0, 0, 25));
        EXPECT_EQ(CellsOf(image.separator, 25), GrabbedAt(k.source, 0, 16, 25));
        EXPECT_EQ(CellsOf(image.footer, 25), GrabbedAt(k.source, 0, 32, 25));
        ASSERT_TRUE(RenderItemPicture(canvas, image, 1, *picture, reporter));
        EXPECT_EQ(CellsOf(image.items[0], 23), GrabbedAt(k.source, 0, 0, 23));
    }
}

// Colours off the table take the nearest table colour before the cells are
// grabbed: a smoothed edge no longer turns its cell black.
TEST_F(Composition, PicturesOffTheTableKeepTheirShapes) {
    // White strokes on black, smoothed: a bright core and grey edges, with the
    // edge last in every cell; the faintest edge is nearer black than grey.
    const Rgb faint = MakeRgb(40, 40, 40), grey = MakeRgb(100, 100, 100), light = MakeRgb(200, 200, 200);
    RasterCanvas text(184, 16);
    for (int cell = 0; cell < 23; cell += 2) {
        const int x = 8 * cell;
        text.FillRect({x + 2, 2, 3, 12}, MakeRgb(250, 250, 250));
        text.FillRect({x + 1, 2, 1, 12}, light);
        text.FillRect({x + 5, 2, 1, 12}, faint);
        text.FillRect({x + 2, 14, 3, 1}, grey);
    }
    auto picture = LoadEncoded(test::EncodeBmp(text, 24));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(RenderItemPicture(canvas, image, 2, *picture, reporter));
    const MenuItemRecord& r = image.items[1];
    for (std::size_t cell = 0; cell < 23; ++cell) {
        SCOPED_TRACE(cell);
        const auto* g = reinterpret_cast<const std::uint8_t*>(r.glyphs.data()) + 16 * cell;
        const bool stroke = cell % 2 == 0;
        for (int row = 0; row < 16; ++row) {
            const std::uint8_t expected = !stroke ? 0 : row >= 2 && row < 14 ? 0x78 : row == 14 ? 0x38 : 0;
            EXPECT_EQ(g[row], expected) << row;
        }
        if (stroke) {
            EXPECT_EQ(r.colours[cell], kColourDarkGray);   // the grey foot is the last lit pixel
        }
    }

    // A navy field with a yellow box, neither of them table colours.
    RasterCanvas box(184, 16);
    box.FillRect({0, 0, 184, 16}, MakeRgb(10, 0, 110));
    box.FillRect({40, 0, 32, 16}, MakeRgb(250, 235, 30));
    picture = LoadEncoded(test::EncodeBmp(box, 32));
    ASSERT_TRUE(picture);
    ASSERT_TRUE(RenderItemPicture(canvas, image, 3, *picture, reporter));
    for (std::size_t cell = 0; cell < 23; ++cell)
        EXPECT_EQ(image.items[2].colours[cell], cell >= 5 && cell < 9 ? kColourYellow : kColourDarkBlue) << cell;
    // What the canvas shows is what the cells hold.
    EXPECT_EQ(LitPixels({8 + 40, 48, 32, 16}, MakeRgb(255, 255, 0)), 32 * 16);
}

TEST_F(Composition, GrabAllRowsReadsBackWhatComposeMenuDrew) {
    BuildDefaultMenu();
    const LoaderImage composed = image;
    GrabAllRows(canvas, image, header());
    EXPECT_EQ(std::memcmp(&composed, &image, sizeof image), 0);
}

TEST_F(Composition, PreviewShowsTheMenuAndTheSampleOverTheSelection) {
    BuildDefaultMenu();
    header().highlightMode = kHighlightBoth;
    DrawHighlightSample(canvas, image, header(), 2);
    RasterCanvas shown(kPreviewWidth, kPreviewHeight);
    PaintPreview(canvas, 2, shown);
    for (int y = 0; y < kPreviewHeight; ++y)
        for (int x = 0; x < kPreviewWidth; ++x) {
            Rgb expected = kBlack;
            const int mx = x - 24, my = y - 24;
            if (mx >= 8 && mx < 192 && my >= 32 && my < 48)
                expected = surface().GetPixel(200 + mx - 8, 500 + my - 32);
            else if (mx >= 0 && mx < 200 && my >= 0 && my < 176)
                expected = surface().GetPixel(mx, my);
            ASSERT_EQ(shown.GetPixel(x, y), expected) << x << "," << y;
        }
}

TEST(PreviewClickRow, PicksOnlyItemRows) {
    LoaderHeader h{};
    h.itemCount = 4;   // items 1..3, the next-device row at 4
    struct Case {
        int y;
        unsigned row;
    } cases[] = {{-20, 0}, {0, 0}, {8, 0}, {23, 0}, {24, 0}, {39, 0}, {40, 1}, {55, 1},
                 {56, 2}, {87, 3}, {88, 0}, {103, 0}, {500, 0}};
    for (const Case& k : cases) EXPECT_EQ(PreviewClickRow(k.y, h), k.row) << k.y;
}

TEST(DefaultPictures, AreFourSixteenColourPicturesOfTheMenuSize) {
    for (Language language : {Language::English, Language::SimplifiedChinese})
        for (int id : {kDefaultPicture1, kDefaultPicture2}) {
            SCOPED_TRACE(id);
            Failure error;
            auto picture = LoadDefaultPicture(id, language, error);
            ASSERT_TRUE(picture) << FailureText(error);
            ASSERT_EQ(picture->Width(), 200);
            ASSERT_EQ(picture->Height(), 48);
            const auto bmp = DefaultPictureBmp(id, language);
            EXPECT_EQ(bmp[28], 4);   // bits per pixel
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 200; ++x) {
                    const Rgb p = picture->GetPixel(x, y);
                    ASSERT_TRUE(p == kBlack || PaletteIndexOf(p) != 0) << x << "," << y;
                }
        }
    Failure error;
    EXPECT_FALSE(LoadDefaultPicture(103, Language::English, error));
    EXPECT_EQ(error.text, kTextNoDefaultPicture);
    EXPECT_EQ(FailureText(error, Language::SimplifiedChinese), "没有默认图片 103。");
}

}  // namespace
}  // namespace tolvin
