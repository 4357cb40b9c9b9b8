#include "graphics/png_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/png_reader.h"

namespace tolvin {
namespace {

TEST(PngWriter, ChecksumsHaveTheirKnownValues) {
    const std::string digits = "123456789";
    const auto* d = reinterpret_cast<const std::uint8_t*>(digits.data());
    EXPECT_EQ(Crc32(d, digits.size()), 0xCBF43926u);
    EXPECT_EQ(Adler32(reinterpret_cast<const std::uint8_t*>("Wikipedia"), 9), 0x11E60398u);
    EXPECT_EQ(Adler32(nullptr, 0), 1u);
}

TEST(PngWriter, WritesTheAreaInStoredBlocks) {
    RasterCanvas canvas(160, 200);   // 96,200 bytes of rows: two stored blocks
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 160; ++x)
            canvas.SetPixel(x, y, MakeRgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7));
    std::string problem;
    auto back = test::ReadStoredPng(EncodePng(canvas, {10, 20, 150, 180}), problem);
    ASSERT_TRUE(back) << problem;
    ASSERT_EQ(back->Width(), 150);
    ASSERT_EQ(back->Height(), 180);
    for (int y = 0; y < 180; y += 7)
        for (int x = 0; x < 150; x += 3) ASSERT_EQ(back->GetPixel(x, y), canvas.GetPixel(x + 10, y + 20));
}

}  // namespace
}  // namespace tolvin
