#include "app/texts.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvin {
namespace {

TEST(Texts, EveryRowHasBothLanguagesAndTheSamePlaceholders) {
    std::set<int> ids;
    for (const TextRow& row : TextRows()) {
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " twice";
        EXPECT_FALSE(row.english.empty()) << row.id;
        EXPECT_FALSE(row.chinese.empty()) << row.id;
        if (row.id == kTextBitmapHint) continue;   // an instruction in English, the picture's size in Chinese
        for (const char* placeholder : {"%d", "%s"}) {
            auto count = [placeholder](std::string_view text) {
                std::size_t n = 0;
                for (std::size_t at = text.find(placeholder); at != std::string_view::npos;
                     at = text.find(placeholder, at + 1))
                    ++n;
                return n;
            };
            EXPECT_EQ(count(row.english), count(row.chinese)) << row.id << " " << placeholder;
        }
    }
    for (int id = kFirstMessageText; id <= kLastMessageText; ++id) EXPECT_TRUE(ids.count(id)) << id;
}

TEST(Texts, ListsKeepTheirItemsInOrderInBothLanguages) {
    const struct {
        int id;
        std::size_t items;
        const char* first;
        const char* last;
    } cases[] = {{kTextDefaultEntryList, 2, "Last select", "Default OS"},
                 {kTextBootTypeList, 7, "PBR or PBR file", "General"},
                 {kTextColourList, 16, "Black", "White"}};
    for (const auto& c : cases) {
        const auto english = TextList(c.id);
        ASSERT_EQ(english.size(), c.items) << c.id;
        EXPECT_EQ(english.front(), c.first);
        EXPECT_EQ(english.back(), c.last);
        EXPECT_EQ(TextList(c.id, Language::SimplifiedChinese).size(), c.items) << c.id;
    }
    EXPECT_EQ(TextList(kTextColourList, Language::SimplifiedChinese)[10], "亮绿");
}

TEST(Texts, FailuresReadInTheUsersLanguageWithTheirDetail) {
    EXPECT_EQ(FailureText({kTextErrorWriteSector, "2048", "No space left on device"}),
              "Error write sector 2048: No space left on device");
    EXPECT_EQ(FailureText({kTextErrorWriteSector, "2048", "x"}, Language::SimplifiedChinese, ""), "写入扇区 2048 错误：x");
    EXPECT_EQ(FailureText({kTextMenuFontFailed, "no face"}), "Cannot create the menu font: no face");
    EXPECT_EQ(FormatText("%d of %s", {TextArg{3LL}, TextArg{std::string("nine")}}), "3 of nine");
}

}  // namespace
}  // namespace tolvin
