#include <gtest/gtest.h>

#include <cstring>

#include "graphics/preview_canvas.h"
#include "tests/support/menu_image.h"
#include "tests/support/png_reader.h"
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

TEST_F(PreviewCommand, WritesTheMenuAsTheDialogPreviewsIt) {
    for (std::uint64_t auxLba : {1ull, 40ull}) {
        SCOPED_TRACE(auxLba);
        image.sector0.header.auxLba = auxLba;
        image.sector0.header.lastSelected = 2;   // the boot menu starts on item 2
        test::TempFile disk, png("tolvin-preview");
        Install(image, disk, 80);
        const auto result = test::RunCli({"preview", disk.path(), png.path()});
        ASSERT_EQ(result.exitCode, 0) << result.output;

        std::string problem;
        auto shown = test::ReadStoredPng(png.Read(), problem);
        ASSERT_TRUE(shown) << problem;
        ASSERT_EQ(shown->Width(), kPreviewWidth);
        ASSERT_EQ(shown->Height(), kPreviewHeight);
        DrawHighlightSample(canvas, image, image.sector0.header, 2);
        RasterCanvas expected(kPreviewWidth, kPreviewHeight);
        PaintPreview(canvas, 2, expected);
        int lit = 0;
        for (int y = 0; y < kPreviewHeight; ++y)
            for (int x = 0; x < kPreviewWidth; ++x) {
                ASSERT_EQ(shown->GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
                lit += expected.GetPixel(x, y) != kBlack;
            }
        EXPECT_GT(lit, 3000);   // the picture's rows and three texts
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
    EXPECT_NE(unwritable.output.find("cannot write"), std::string::npos) << unwritable.output;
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
