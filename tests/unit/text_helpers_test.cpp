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
}

TEST(ImageSizeProblem, SaysTheSizeInEitherLanguage) {
    const struct {
        std::uint64_t bytes;
        std::uint32_t sector;
        const char* english;
        const char* chinese;
    } cases[] = {
        {0, 512, "the file is 0 bytes long: it holds less than one 512-byte sector", "文件长 0 字节：不足一个 512 字节的扇区"},
        {1, 512, "the file is 1 byte long: it holds less than one 512-byte sector", "文件只有 1 字节：不足一个 512 字节的扇区"},
        {513, 512, "the file is 513 bytes long: not a whole number of 512-byte sectors",
         "文件长 513 字节：不是 512 字节扇区的整数倍"},
        {4100, 4096, "the file is 4100 bytes long: not a whole number of 4096-byte sectors",
         "文件长 4100 字节：不是 4096 字节扇区的整数倍"},
    };
    for (const auto& c : cases) {
        const Failure problem = ImageSizeProblem(c.bytes, c.sector);
        EXPECT_EQ(FailureText(problem), c.english);
        EXPECT_EQ(FailureText(problem, Language::SimplifiedChinese), c.chinese);
    }
}

}  // namespace
}  // namespace tolvin
