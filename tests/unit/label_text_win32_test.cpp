#include <gtest/gtest.h>

#include "partitions/volume_label.h"

namespace tolvin {
namespace {

TEST(LabelTextWin32, AnsiCodePageKeepsWholeCharactersWithinTheLimit) {
    EXPECT_EQ(Utf16ToAnsiCodePage(u"DATA", kMaxLabelBytes), "DATA");
    EXPECT_EQ(Utf16ToAnsiCodePage(std::u16string(200, u'A'), kMaxLabelBytes), std::string(kMaxLabelBytes, 'A'));
    EXPECT_EQ(Utf16ToAnsiCodePage(u"", kMaxLabelBytes), "");
}

}  // namespace
}  // namespace tolvin
