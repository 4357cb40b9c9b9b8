#include "config/item_text.h"

#include <gtest/gtest.h>

namespace tolvin {
namespace {

std::unique_ptr<Codepage> Open(unsigned number) {
    auto codepage = OpenCodepage(number);
    EXPECT_TRUE(codepage) << number;
    return codepage;
}

// A text goes into the field in whole characters of its code page: a GBK
// character is two bytes and never stored by half; a character the code
// page lacks stops the text and is named.
TEST(ItemText, EncodedInWholeCharactersOfTheCodepage) {
    const std::string sixteen = "这是第一个系统这是第一个系统启动";   // 16 characters, 32 bytes of GBK
    struct Case {
        unsigned codepage;
        std::string text;
        std::string bytes;
        std::string missing;
        bool cut;
    } cases[] = {
        {936, "* 这是第 1 个系统.", "* \xd5\xe2\xca\xc7\xb5\xda 1 \xb8\xf6\xcf\xb5\xcd\xb3.", "", false},
        {936, sixteen, "", "", false},
        {936, std::string("a").append(sixteen), "", "", true},   // 33 bytes: the last character does not fit
        {936, "ab\xc3\xa4", "ab", "\xc3\xa4", false},   // GBK has no a-umlaut
        {1252, "Caf\xc3\xa9 \xe2\x82\xac", "Caf\xe9 \x80", "", false},
        {1252, "Linux \xe5\x90\xaf", "Linux ", "\xe5\x90\xaf", false},
        {1252, "bad \xff", "bad ", "\xff", false},   // no UTF-8 at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto codepage = Open(c.codepage);
        ASSERT_TRUE(codepage);
        const EncodedText encoded = EncodeFieldText(c.text, *codepage, 32);
        EXPECT_EQ(encoded.missing, c.missing);
        EXPECT_EQ(encoded.cut, c.cut);
        if (c.cut) {
            std::string fifteen = "a";   // and 15 characters
            fifteen += EncodeFieldText(sixteen, *codepage, 30).bytes;
            EXPECT_EQ(encoded.bytes, fifteen);
            EXPECT_EQ(encoded.bytes.size(), 31u);
        } else if (c.text == sixteen) {
            EXPECT_EQ(encoded.bytes.size(), 32u);
        } else {
            EXPECT_EQ(encoded.bytes, c.bytes);
        }
        if (c.missing.empty() && !c.cut) {
            EXPECT_EQ(DecodeFieldText(encoded.bytes, *codepage), std::optional(c.text));
        }
    }
}

TEST(ItemText, DecodedOnlyWhenTheBytesComeBackTheSame) {
    const auto gbk = Open(936);
    ASSERT_TRUE(gbk);
    EXPECT_EQ(DecodeFieldText("\xb2\xe2\xca\xd4", *gbk), std::optional<std::string>("测试"));
    EXPECT_EQ(DecodeFieldText("\xb2", *gbk), std::nullopt);   // half a character
    EXPECT_EQ(DecodeFieldText("\xff\xfe", *gbk), std::nullopt);
    // Shown anyway: an older image's UTF-8 as it is, other bytes as replacement characters.
    EXPECT_EQ(ShownFieldText("\xe6\xb5\x8b", *gbk), "\xe6\xb5\x8b");
    EXPECT_EQ(ShownFieldText("a\xff", *gbk), "a\xef\xbf\xbd");
}

TEST(ItemText, DefaultCodepageFollowsTheTexts) {
    EXPECT_EQ(DefaultCodepageFor("Windows 10"), 1252u);
    EXPECT_EQ(DefaultCodepageFor("Caf\xc3\xa9"), 1252u);
    EXPECT_EQ(DefaultCodepageFor("Linux \xe5\x90\xaf\xe5\x8a\xa8"), 936u);
    EXPECT_EQ(DefaultCodepageFor("\xef\xbc\x88"), 936u);   // a full-width bracket
}

}  // namespace
}  // namespace tolvin
