#include <gtest/gtest.h>

#include <cstring>

#include "graphics/preview_canvas.h"
#include "tests/support/menu_image.h"
#include "tests/support/png_reader.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

// Writes the image onto a zeroed disk image file as the configurator places
// it; runs that lie past the end of the disk are left out.
void Install(const LoaderImage& image, const test::TempFile& disk, std::uint32_t sectors) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(sectors) * 512, 0);
    const auto runs = PlanPlacement(image.sector0.header.auxLba, image.sector0.header.itemCount, 512);
    ASSERT_TRUE(runs);
    for (const PlacementRun& run : *runs)
        if (run.lba + run.sectorCount <= sectors)
            std::memcpy(bytes.data() + run.lba * 512, image.bytes() + run.imageOffset, run.sectorCount * 512);
    disk.Write(bytes);
}

class PreviewCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::CliPath()) GTEST_SKIP() << "no tolvin command to run";
        ASSERT_TRUE(test::ComposeDefaultMenu(image, {"* This is OS 1.", "Linux", "A & B"}, canvas));
    }
    void TearDown() override { DestroyPreviewCanvas(canvas); }

    PreviewCanvas canvas;
    LoaderImage image{};
};

// Runs preview on the image installed on a disk and reads the picture back.
std::unique_ptr<RasterCanvas> PreviewOf(const LoaderImage& image) {
    test::TempFile disk, png("tolvin-preview");
    Install(image, disk, 80);
    const auto result = test::RunCli({"preview", disk.path(), png.path()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string problem;
    auto shown = test::ReadStoredPng(png.Read(), problem);
    EXPECT_TRUE(shown) << problem << result.output;
    if (shown) {
        EXPECT_EQ(shown->Width(), kPreviewWidth);
        EXPECT_EQ(shown->Height(), kPreviewHeight);
    }
    return shown;
}

// Without highlight and countdown the boot screen shows the menu that the
// dialog composes, less the four cells of the next-device row that the boot
// menu leaves blank.
TEST_F(PreviewCommand, ShowsTheComposedMenuAsTheBootScreenDoes) {
    LoaderHeader& h = image.sector0.header;
    h.highlightMode = kHighlightNone;
    h.autoBoot = 0;
    for (std::uint64_t auxLba : {1ull, 40ull}) {
        SCOPED_TRACE(auxLba);
        h.auxLba = auxLba;
        const auto shown = PreviewOf(image);
        ASSERT_TRUE(shown);
        RasterCanvas expected(kPreviewWidth, kPreviewHeight);
        PaintPreview(canvas, 0, expected);
        expected.FillRect({kPreviewMenuOffset + 20 * 8, kPreviewMenuOffset + 4 * 16, 4 * 8, 16}, kBlack);
        int lit = 0;
        for (int y = 0; y < kPreviewHeight; ++y)
            for (int x = 0; x < kPreviewWidth; ++x) {
                ASSERT_EQ(shown->GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
                lit += expected.GetPixel(x, y) != kBlack;
            }
        EXPECT_GT(lit, 3000);   // the picture's rows and three texts
    }
}

// The stored cells are drawn, not the stored text: an item whose cells are a
// picture shows the picture, highlighted as the boot menu does it, with the
// countdown beside it.
TEST_F(PreviewCommand, DrawsTheStoredCellsHighlightedWithTheCountdown) {
    RasterCanvas stripes(184, 16);
    for (int x = 0; x < 184; x += 4) stripes.FillRect({x, 0, 2, 16}, MakeRgb(255, 0, 0));
    test::RecordingReporter reporter;
    ASSERT_TRUE(RenderItemPicture(canvas, image, 2, stripes, reporter));
    LoaderHeader& h = image.sector0.header;
    h.highlightMode = kHighlightBoth;   // white on dark blue
    h.highlightBackground = 0x10;
    h.highlightForeground = kColourWhite;
    h.defaultEntry = 2;
    h.autoBoot = 1;
    h.timeoutTicks = 182;   // 10 seconds
    const auto shown = PreviewOf(image);
    ASSERT_TRUE(shown);
    const int top = kPreviewMenuOffset + 2 * 16;
    for (int x = 8; x < 192; ++x) {
        const Rgb expected = x % 4 < 2 ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 128);
        ASSERT_EQ(shown->GetPixel(kPreviewMenuOffset + x, top + 7), expected) << x;
    }
    // The countdown's "1" and "0" in cyan two columns right of the menu.
    for (int digit : {1, 0}) {
        const int left = kPreviewMenuOffset + (26 + (digit == 0)) * 8;
        for (int row = 0; row < 16; ++row)
            for (int k = 0; k < 8; ++k) {
                const bool lit = image.digits.glyphs[static_cast<std::size_t>(digit)].rows[static_cast<std::size_t>(row)] &
                                 (0x80 >> k);
                ASSERT_EQ(shown->GetPixel(left + k, top + row), lit ? MakeRgb(0, 255, 255) : kBlack) << digit;
            }
    }
}

TEST_F(PreviewCommand, RefusesWhatHoldsNoReadableMenu) {
    test::TempFile blank, png("tolvin-preview");
    blank.Write(std::vector<std::uint8_t>(64 * 512, 0));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"preview", blank.path(), png.path()}, 1, "no loader installed"},
        {{"preview", blank.path() + ".missing", png.path()}, 1, "cannot open"},
        {{"preview", blank.path()}, 2, "usage"},
    };
    const auto unwritable = [&] {
        test::TempFile disk;
        Install(image, disk, 80);
        return test::RunCli({"preview", disk.path(), blank.path() + "/menu.png"});   // a file is no directory
    }();
    EXPECT_EQ(unwritable.exitCode, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("Cannot write the file " + blank.path() + "/menu.png"), std::string::npos)
        << unwritable.output;
    for (const Case& k : cases) {
        const auto result = test::RunCli(k.args);
        EXPECT_EQ(result.exitCode, k.exitCode) << result.output;
        EXPECT_NE(result.output.find(k.says), std::string::npos) << result.output;
    }
    EXPECT_TRUE(png.Read().empty());   // nothing written

    // An installed loader whose data sectors lie past the end of the disk.
    image.sector0.header.auxLba = 1000;
    Install(image, blank, 64);
    const auto result = test::RunCli({"preview", blank.path(), png.path()});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("cannot read the menu"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace tolvin
