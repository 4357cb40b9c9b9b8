#include "graphics/bmp_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/graphics_backend.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/temp_file.h"

namespace tolvin {
namespace {

using test::BmpShape;
using test::MakeBmp;

constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kGreen = MakeRgb(0, 255, 0);
constexpr Rgb kBlue = MakeRgb(0, 0, 255);
constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kGray = MakeRgb(128, 128, 128);

using Pixels = std::vector<std::vector<Rgb>>;   // rows from the top

struct Case {
    const char* what;
    BmpShape shape;
    Pixels expected;
};

// Two rows of three pixels, stored bottom-up unless the height is negative.
std::vector<Case> Cases() {
    const std::vector<Rgb> palette4 = {kBlack, kRed, kGreen, kBlue, kWhite, kGray};
    return {
        {"1 bit", {3, 2, 1, 0, 40, {kBlack, kWhite}, {}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}},
         {{kBlack, kWhite, kBlack}, {kWhite, kBlack, kWhite}}},
        {"4 bits, odd width", {3, 2, 4, 0, 40, palette4, {}, {0x12, 0x30, 0, 0, 0x45, 0x10, 0, 0}},
         {{kWhite, kGray, kRed}, {kRed, kGreen, kBlue}}},
        {"8 bits, short palette", {3, 2, 8, 0, 40, {kBlack, kRed, kGreen}, {}, {2, 1, 0, 0, 1, 9, 2, 0}},
         {{kRed, kBlack, kGreen}, {kGreen, kRed, kBlack}}},   // index 9 lies past the palette: black
        {"8 bits, core header", {3, 2, 8, 0, 12, std::vector<Rgb>(256, kBlue), {}, {0, 0, 0, 0, 0, 0, 0, 0}},
         {{kBlue, kBlue, kBlue}, {kBlue, kBlue, kBlue}}},
        {"24 bits, top-down", {3, -2, 24, 0, 40, {}, {},
                               {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,
                                128, 128, 128, 255, 255, 255, 0, 0, 0, 0, 0, 0}},
         {{kRed, kGreen, kBlue}, {kGray, kWhite, kBlack}}},
        {"32 bits", {3, 2, 32, 0, 40, {}, {}, {0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0,
                                             255, 0, 0, 0, 0, 255, 0, 0, 128, 128, 128, 0}},
         {{kBlue, kGreen, kGray}, {kRed, kBlack, kWhite}}},
        {"16 bits 5-5-5", {3, 2, 16, 0, 40, {}, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0,
                                                   0xFF, 0x7F, 0x00, 0x00, 0x00, 0x7C, 0, 0}},
         {{kWhite, kBlack, kRed}, {kRed, kGreen, kBlue}}},
        {"16 bits 5-6-5 bitfields", {3, 2, 16, 3, 40, {}, {0xF800, 0x07E0, 0x001F},
                                     {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}},
         {{kWhite, kBlack, kBlack}, {kRed, kGreen, kBlue}}},
        {"32 bits bitfields, v5 header", {3, 2, 32, 3, 124, {}, {0x0000FF00, 0x00FF0000, 0xFF000000},
                                          {0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
                                           0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
         {{kWhite, kBlack, kBlack}, {kRed, kGreen, kBlue}}},
        {"RLE8: runs, literals, end of line, delta",
         {3, 2, 8, 1, 40, {kBlack, kRed, kGreen, kBlue}, {},
          {2, 1, 0, 0,          // bottom row: two red, end of line
           0, 3, 3, 2, 3, 0,    // top row: literal blue green blue (padded)
           0, 1}},
         {{kBlue, kGreen, kBlue}, {kRed, kRed, kBlack}}},
        {"RLE8 delta skips pixels", {3, 2, 8, 1, 40, {kGray, kRed}, {}, {0, 2, 2, 1, 1, 1, 0, 1}},
         {{kGray, kGray, kRed}, {kGray, kGray, kGray}}},
        {"RLE4", {3, 2, 4, 2, 40, palette4, {}, {3, 0x12, 0, 0, 0, 3, 0x45, 0x10, 0, 1}},
         {{kWhite, kGray, kRed}, {kRed, kGreen, kRed}}},
    };
}

void ExpectPixels(const Canvas& c, const Pixels& expected) {
    ASSERT_EQ(c.Height(), static_cast<int>(expected.size()));
    ASSERT_EQ(c.Width(), static_cast<int>(expected[0].size()));
    for (std::size_t y = 0; y < expected.size(); ++y)
        for (std::size_t x = 0; x < expected[y].size(); ++x)
            EXPECT_EQ(c.GetPixel(static_cast<int>(x), static_cast<int>(y)), expected[y][x]) << x << "," << y;
}

TEST(DecodeBmp, ReadsEveryDepthAndLayout) {
    for (const Case& k : Cases()) {
        SCOPED_TRACE(k.what);
        const auto bytes = MakeBmp(k.shape);
        Failure error;
        auto canvas = DecodeBmp(bytes.data(), bytes.size(), error);
        ASSERT_TRUE(canvas) << FailureText(error);
        ExpectPixels(*canvas, k.expected);
    }
}

// The platform's loader (LoadImageA on Windows) gives the same pixels.
TEST(LoadPictureFile, GivesWhatTheReaderGives) {
    for (const Case& k : Cases()) {
        if (k.shape.compression == 1 || k.shape.compression == 2) continue;   // RLE: skipped pixels differ by loader
        SCOPED_TRACE(k.what);
        test::TempFile file("tolvin-picture");
        file.Write(MakeBmp(k.shape));
        Failure error;
        auto canvas = LoadPictureFile(file.path(), error);
        ASSERT_TRUE(canvas) << FailureText(error);
        ExpectPixels(*canvas, k.expected);
    }
    test::TempFile missing("tolvin-missing");
    Failure error;
    EXPECT_FALSE(LoadPictureFile(missing.path(), error));
    EXPECT_EQ(error.text, kTextPictureFileMissing);
    EXPECT_NE(FailureText(error).find(missing.path()), std::string::npos) << FailureText(error);
}

TEST(DecodeBmp, RefusesBrokenFilesWithAReason) {
    const BmpShape good{3, 2, 24, 0, 40, {}, {}, std::vector<std::uint8_t>(24, 0)};
    auto with = [&](auto change) {
        BmpShape s = good;
        change(s);
        return MakeBmp(s);
    };
    struct Refusal {
        const char* what;
        std::vector<std::uint8_t> bytes;
        TextId reason;
    };
    const std::vector<std::uint8_t> whole = MakeBmp(good);
    std::vector<Refusal> refusals = {
        {"empty", {}, kTextBmpNotBmp},
        {"not BM", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0}, kTextBmpNotBmp},
        {"header cut", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 30), kTextBmpHeaderCut},
        {"pixels cut", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), kTextBmpPixelsCut},
        {"header of 20 bytes", with([](BmpShape& s) { s.headerBytes = 20; }), kTextBmpHeaderSize},
        {"zero width", with([](BmpShape& s) { s.width = 0; }), kTextBmpNoPixels},
        {"huge", with([](BmpShape& s) { s.width = 100000; s.height = 100000; }), kTextBmpTooLarge},
        {"2 bits", with([](BmpShape& s) { s.bits = 2; }), kTextBmpDepth},
        {"bitfields on 24 bits", with([](BmpShape& s) { s.compression = 3; s.masks = {0xFF, 0xFF00, 0xFF0000}; }),
         kTextBmpMasksNeedDepth},
        {"masks cut", with([](BmpShape& s) { s.bits = 16; s.compression = 3; s.pixels = {}; }), kTextBmpMasksCut},
        {"JPEG inside", with([](BmpShape& s) { s.compression = 4; }), kTextBmpCompression},
        {"RLE8 without end", with([](BmpShape& s) { s.bits = 8; s.compression = 1; s.palette = {kRed}; s.pixels = {2, 0}; }),
         kTextBmpRunsCut},
        {"RLE4 on 8 bits", with([](BmpShape& s) { s.bits = 8; s.compression = 2; s.palette = {kRed}; }), kTextBmpRleDepth},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        Failure error;
        EXPECT_FALSE(DecodeBmp(r.bytes.data(), r.bytes.size(), error));
        EXPECT_EQ(error.text, r.reason) << FailureText(error);
        // Told in both languages, the Chinese without an English word of the reader's.
        EXPECT_FALSE(FailureText(error).empty());
        EXPECT_NE(FailureText(error, Language::SimplifiedChinese), FailureText(error));
    }
}

// Each way a picture file fails has its text naming the file, in both
// languages; a file that is no bitmap tells the reader's reason after it.
TEST(LoadBmpFile, NamesTheFileAndWhyInBothLanguages) {
    test::TempFile missing("tolvin-missing"), text("tolvin-text"), huge("tolvin-huge");
    text.Write(std::vector<std::uint8_t>{'n', 'o', ' ', 'B', 'M', 'P'});
    huge.Write(MakeBmp({100000, 100000, 24, 0, 40, {}, {}, {}}));
    const std::string folder = std::filesystem::temp_directory_path().string();
    const struct {
        std::string path;
        TextId text;
        TextId cause;
    } cases[] = {
        {missing.path(), kTextPictureFileMissing, kTextNone},
        {folder, kTextPictureFileIsFolder, kTextNone},
        {text.path(), kTextPictureFileNotBmp, kTextBmpNotBmp},
        {huge.path(), kTextPictureFileTooLarge, kTextNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Failure failure;
        EXPECT_FALSE(LoadBmpFile(c.path, failure));
        EXPECT_EQ(failure.text, c.text);
        EXPECT_EQ(failure.cause ? failure.cause->text : kTextNone, c.cause);
        for (Language language : {Language::English, Language::SimplifiedChinese}) {
            const std::string told = FailureText(failure, language);
            EXPECT_NE(told.find(c.path), std::string::npos) << told;
            if (c.cause != kTextNone) {
                EXPECT_NE(told.find(MessageText(c.cause, language)), std::string::npos) << told;
            }
        }
    }
    const auto chinese = FailureText(CausedBy(Failure(kTextPictureFileNotBmp, "a.bmp"), Failure(kTextBmpNotBmp)),
                                     Language::SimplifiedChinese);
    EXPECT_EQ(chinese, "a.bmp 不是本程序能读取的 BMP 文件： 不是 BMP 文件");
}

// Every byte of every sample file set to a few values: the reader either
// refuses the file or gives a picture, and never reads outside the data (the
// sanitizer build checks that).
TEST(DecodeBmp, SurvivesEveryOneByteCorruption) {
    for (const Case& k : Cases()) {
        const auto good = MakeBmp(k.shape);
        for (std::size_t at = 0; at < good.size(); ++at)
            for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
                auto bytes = good;
                bytes[at] = value;
                Failure error;
                auto canvas = DecodeBmp(bytes.data(), bytes.size(), error);
                if (canvas) {
                    EXPECT_GT(canvas->Width(), 0);
                    EXPECT_GT(canvas->Height(), 0);
                } else {
                    EXPECT_TRUE(error.failed());
                }
            }
    }
}

}  // namespace
}  // namespace tolvin
