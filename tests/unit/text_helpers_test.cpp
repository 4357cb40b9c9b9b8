#include "common/text_helpers.h"

#include <gtest/gtest.h>

#include "disk/sector_device.h"

namespace tolvin {
namespace {

TEST(CutTrailingBlanks, KeepsLeadingBlanksAndCutsTrailingOnes) {
    EXPECT_EQ(CutTrailingBlanks("  WORDS  "), "  WORDS");
    EXPECT_EQ(CutTrailingBlanks("  WORDS  ").size(), 7u);
    EXPECT_EQ(CutTrailingBlanks(" \t "), "");
    EXPECT_EQ(CutTrailingBlanks(""), "");
    EXPECT_EQ(CutTrailingBlanks("DATA       "), "DATA");
    EXPECT_EQ(CutTrailingBlanks("C: D: "), "C: D:");
    EXPECT_EQ(CutTrailingBlanks("Daten\xC3\xA9 \r\n"), "Daten\xC3\xA9");   // bytes above 0x7F are characters
}

TEST(ParseDecimal, DigitsModulo2To32) {
    EXPECT_EQ(ParseDecimal(""), 0u);
    EXPECT_EQ(ParseDecimal("4294967296"), 0u);   // modulo 2^32
    EXPECT_EQ(ParseDecimal("123"), 123u);
}

TEST(CountText, OneIsSingularEveryOtherCountPlural) {
    EXPECT_EQ(CountText(0, "entry", "entries"), "0 entries");
    EXPECT_EQ(CountText(1, "entry", "entries"), "1 entry");
    EXPECT_EQ(CountText(2, "entry", "entries"), "2 entries");
    EXPECT_EQ(ImageSizeProblem(1, 512), "the file is 1 byte long: it holds less than one 512-byte sector");
    EXPECT_EQ(ImageSizeProblem(513, 512), "the file is 513 bytes long: not a whole number of 512-byte sectors");
}

}  // namespace
}  // namespace tolvin
