#include "common/text_helpers.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tolvin
