#include "config/json_config.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/field_table.h"
#include "graphics/look_plan.h"
#include "tests/support/menu_image.h"
#include "tests/support/recording_reporter.h"

namespace tolvin {
namespace {

void SetText(MenuItemRecord& item, const std::string& text) {
    item.text.fill(0);
    std::memcpy(item.text.data(), text.data(), std::min<std::size_t>(text.size(), item.text.size()));
}

// The stored bytes of an image (ImageLength), without the disk's partition
// table, which a configuration does not carry.
std::vector<std::uint8_t> StoredBytes(const LoaderImage& image) {
    std::vector<std::uint8_t> bytes(image.bytes(), image.bytes() + ImageLength(image.sector0.header.itemCount));
    std::fill_n(bytes.begin() + offsetof(LoaderBootSector, mbrTail), sizeof(MbrTail), 0);
    return bytes;
}

class JsonConfig : public ::testing::Test {
protected:
    void TearDown() override { DestroyPreviewCanvas(canvas); }
    PreviewCanvas canvas;
};

// Every setting and entry field away from its default, texts that are no
// UTF-8 or hold control characters, hotkeys with and without a name, changed
// digit glyphs: written out and read back into a fresh image, the stored
// bytes are the same, and so is the JSON written again.
TEST_F(JsonConfig, RoundTripKeepsEveryStoredByte) {
    LoaderImage image{};
    ASSERT_TRUE(test::ComposeDefaultMenu(image, {"Windows", "x", "y", "z"}, canvas));
    LoaderHeader& h = image.sector0.header;
    h.auxLba = 2048;
    h.highlightMode = kHighlightBackground;
    h.highlightBackground = 0x40;
    h.highlightForeground = 14;
    h.autoBoot = 0;
    h.timeoutTicks = 91;
    h.menuX = 10;
    h.menuY = 5;
    h.hideMenu = 1;
    h.hotkeySelectsOnly = 1;
    h.sectorsPerRead = 17;
    h.defaultEntry = 2;
    h.lastSelected = 3;
    SetText(image.items[1], "\x1b[2J\xb2\xe2\xca\xd4");   // control characters and GBK bytes
    SetText(image.items[2], "32 characters fill the field ...");
    SetText(image.items[3], "csi \xc2\x9b and \xe4\xb8\xad");   // a C1 control and a Chinese character
    image.items[2].colours[5] = 12;
    image.entries[0] = BootEntry{};
    image.entries[0].partitionNumber = kNoPartition;
    image.entries[0].source = kSourceLba;
    image.entries[0].bootType = kBootGeneral;
    image.entries[0].lba = 0x123456789ull;
    image.entries[0].sectorCount = 9999;
    image.entries[0].hotkey = 0x3B00;   // F1
    image.entries[1].partitionNumber = 5;
    image.entries[1].flags = kFlagHide;
    image.entries[1].hideMask = 0x8012;
    image.entries[1].source = kSourceFile;
    image.entries[1].bootType = kBootNtldr;
    std::strcpy(image.entries[1].fileName.data(), "BOOTMGR");
    image.entries[1].hotkey = 0x1234;   // no key of the table
    image.entries[2].hotkey = 0;
    image.entries[2].flags = kFlagActivate | kFlagHide;
    SetEntryDisk(image.entries[2], 7, true);
    SetEntryDisk(image.entries[3], 1, false);
    image.entries[4].hotkey = 0x011B;   // the next-device row: Esc
    image.digits.glyphs[3].rows[7] ^= 0xFF;

    const std::string json = ConfigToJson(image);
    EXPECT_NE(json.find("\"textBytes\": \"1b5b324ab2e2cad4\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"text\": \"csi \\u009b and \xe4\xb8\xad\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"hotkey\": \"F1\""), std::string::npos);
    EXPECT_NE(json.find("\"disk\": \"hd7\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"swap\": true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"hotkey\": \"0x1234\""), std::string::npos);
    EXPECT_NE(json.find("\"nextDeviceHotkey\": \"Esc\""), std::string::npos);
    EXPECT_NE(json.find("\"hiddenPartitions\": [\n        1,\n        4,\n        15\n      ]"), std::string::npos);

    LoaderImage back{};
    LayOutShippedImage(back);
    MenuLookPlan plan;
    const Failure failure = ConfigFromJson(json, back, plan);
    ASSERT_FALSE(failure.failed()) << FailureText(failure);
    EXPECT_EQ(plan.background, MenuLookPlan::Background::Given);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(plan.items[i], MenuLookPlan::Item::Given);
    EXPECT_EQ(StoredBytes(back), StoredBytes(image));
    EXPECT_EQ(ConfigToJson(back), json);
}

// Keys left out take the values of a first configuration; texts without cells
// and the default background are drawn as the default path draws them.
TEST_F(JsonConfig, ShortConfigurationGetsTheDefaultsAndIsDrawn) {
    LoaderImage expected{};
    ASSERT_TRUE(test::ComposeDefaultMenu(expected, {"* This is OS 1.", "Linux"}, canvas));

    LoaderImage image{};
    LayOutShippedImage(image);
    MenuLookPlan plan;
    const char* json = R"({"settings": {"timeoutTicks": 36},
                           "entries": [{"partitionNumber": 0}, {"partitionNumber": 4, "text": "Linux"}]})";
    const Failure failure = ConfigFromJson(json, image, plan);
    ASSERT_FALSE(failure.failed()) << FailureText(failure);
    test::RecordingReporter reporter;
    ASSERT_FALSE(DrawLookPlan(canvas, image, plan, reporter).failed());

    const LoaderHeader& h = image.sector0.header;
    EXPECT_EQ(h.itemCount, 3);
    EXPECT_EQ(h.timeoutTicks.get(), 36);
    EXPECT_EQ(h.menuX, expected.sector0.header.menuX);
    const BootEntry& first = image.entries[0];
    const BootEntry& second = image.entries[1];
    EXPECT_EQ(first.flags, kFlagActivate);   // a primary partition is made active
    EXPECT_EQ(second.flags, 0);
    EXPECT_EQ(first.hotkey.get(), 0x0231);
    EXPECT_EQ(second.hotkey.get(), 0x0332);
    EXPECT_EQ(second.sectorCount.get(), 1);
    EXPECT_EQ(image.entries[2].hotkey.get(), 0);   // nothing in the next-device slot
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(std::memcmp(&image.items[i], &expected.items[i], sizeof(MenuItemRecord)), 0) << i;
    }
    EXPECT_EQ(std::memcmp(&image.title, &expected.title, 3 * sizeof(GlyphRow)), 0);
    EXPECT_EQ(std::memcmp(&image.digits, &expected.digits, sizeof(DigitGlyphs)), 0);
}

// "disk" and "swap" go to the entry's flags; the boot disk ("hd0") and no
// swap store exactly what an entry without the keys stores.
TEST(JsonConfigDisk, KeysGoToTheFlagsAndTheBootDiskChangesNothing) {
    const auto entryOf = [](const std::string& keys) {
        LoaderImage image{};
        LayOutShippedImage(image);
        MenuLookPlan plan;
        const Failure failure =
            ConfigFromJson(R"({"entries": [{"partitionNumber": 1)" + keys + "}]}", image, plan);
        EXPECT_FALSE(failure.failed()) << keys << ": " << FailureText(failure);
        return image.entries[0];
    };
    const BootEntry plain = entryOf("");
    EXPECT_EQ(plain.flags, kFlagActivate);
    for (const std::string keys : {R"(, "disk": "hd0")", R"(, "swap": false)", R"(, "disk": "hd0", "swap": false)"}) {
        const BootEntry same = entryOf(keys);
        EXPECT_EQ(std::memcmp(&same, &plain, sizeof plain), 0) << keys;
    }
    const BootEntry swapped = entryOf(R"(, "disk": "HD2", "swap": true)");
    EXPECT_EQ(swapped.flags, kFlagActivate | 2 << kFlagDiskShift | kFlagSwap);
    EXPECT_EQ(EntryDisk(swapped), 2u);
    EXPECT_TRUE(EntrySwaps(swapped));
    const BootEntry plainHd7 = entryOf(R"(, "disk": "hd7")");
    EXPECT_EQ(plainHd7.flags, kFlagActivate | kFlagDiskMask);
    EXPECT_FALSE(EntrySwaps(plainHd7));
}

TEST(JsonConfigErrors, NameTheKeyAndItsAllowedValues) {
    const std::string cells23(491, 'A');   // base64 of the wrong length
    struct Case {
        std::string json;
        TextId text;
        const char* key;       // the failure's detail
        const char* allowed;   // found in the text after it
    } cases[] = {
        {R"({"entries": [}")", kTextConfigNotJson, "", "parse error"},
        {R"([1])", kTextConfigWrongType, "(the whole file)", "an object"},
        {R"({"entries": [{}], "colour": 1})", kTextConfigUnknownKey, "colour", "\"background\""},
        {R"({"settings": {"menux": 1}, "entries": [{}]})", kTextConfigUnknownKey, "settings.menux", "\"menuX\""},
        {R"({"settings": {"itemCount": 3}, "entries": [{}]})", kTextConfigUnknownKey, "settings.itemCount", "\"auxLba\""},
        {R"({"settings": {"menuX": "6"}, "entries": [{}]})", kTextConfigWrongType, "settings.menuX", "an integer from 0 to 54"},
        {R"({"settings": {"menuX": 55}, "entries": [{}]})", kTextConfigBadValue, "settings.menuX", "an integer from 0 to 54"},
        {R"({"settings": {"menuX": 5.5}, "entries": [{}]})", kTextConfigWrongType, "settings.menuX", "an integer"},
        {R"({"settings": {"auxLba": 0}, "entries": [{}]})", kTextConfigBadValue, "settings.auxLba", "an integer from 1 to"},
        {R"({"settings": {"auxLba": -1}, "entries": [{}]})", kTextConfigBadValue, "settings.auxLba", "an integer from 1 to"},
        {R"({"settings": {"autoBoot": 1}, "entries": [{}]})", kTextConfigWrongType, "settings.autoBoot", "true or false"},
        {R"({"settings": {"highlightMode": "flash"}, "entries": [{}]})", kTextConfigBadValue, "settings.highlightMode", "\"blink\", \"background\""},
        {R"({"settings": {"highlightBackground": "White"}, "entries": [{}]})", kTextConfigBadValue, "settings.highlightBackground", "\"Gray\""},
        {R"({"settings": {"highlightForeground": "Pink"}, "entries": [{}]})", kTextConfigBadValue, "settings.highlightForeground", "\"White\""},
        {R"({"settings": {"defaultEntry": 4}, "entries": [{}, {}]})", kTextConfigBadValue, "settings.defaultEntry", "\"last\" or an integer from 1 to 3"},
        {R"({"settings": {"defaultEntry": "first"}, "entries": [{}]})", kTextConfigBadValue, "settings.defaultEntry", "\"last\" or"},
        {R"({"settings": {"menuY": 15}, "entries": [{}, {}, {}, {}, {}, {}, {}, {}]})", kTextConfigBadValue, "settings.menuY", "from 0 to 14"},
        {R"({"settings": [], "entries": [{}]})", kTextConfigWrongType, "settings", "an object"},
        {R"({})", kTextConfigBadValue, "entries", "a list of 1 to 8 entries"},
        {R"({"entries": []})", kTextConfigBadValue, "entries", "a list of 1 to 8 entries"},
        {R"({"entries": [{}, {}, {}, {}, {}, {}, {}, {}, {}]})", kTextConfigBadValue, "entries", "1 to 8"},
        {R"({"entries": {}})", kTextConfigWrongType, "entries", "a list"},
        {R"({"entries": [{"color": "Red"}]})", kTextConfigUnknownKey, "entries[0].color", "\"colour\""},
        {R"({"entries": [{}, {"colour": "Pink"}]})", kTextConfigBadValue, "entries[1].colour", "\"DarkBlue\""},
        {R"({"entries": [{"hotkey": "F13"}]})", kTextConfigBadValue, "entries[0].hotkey", "\"0x0231\""},
        {R"({"entries": [{"hotkey": "0x12345"}]})", kTextConfigBadValue, "entries[0].hotkey", "key name"},
        {R"({"entries": [{"hotkey": 561}]})", kTextConfigWrongType, "entries[0].hotkey", "key name"},
        {R"({"entries": [{"source": "disk"}]})", kTextConfigBadValue, "entries[0].source", "\"pbr\", \"file\", \"lba\""},
        {R"({"entries": [{"bootType": "GRUB"}]})", kTextConfigBadValue, "entries[0].bootType", "\"NTLDR/BOOTMGR\""},
        {R"({"entries": [{"disk": "hd8"}]})", kTextConfigBadValue, "entries[0].disk", "\"hd0\" (the disk the loader starts from) to \"hd7\""},
        {R"({"entries": [{"disk": "sda"}]})", kTextConfigBadValue, "entries[0].disk", "\"hd7\""},
        {R"({"entries": [{"disk": 1}]})", kTextConfigWrongType, "entries[0].disk", "\"hd7\""},
        {R"({"entries": [{"swap": true}]})", kTextConfigBadValue, "entries[0].swap", "unless disk is \"hd1\""},
        {R"({"entries": [{"disk": "hd0", "swap": true}]})", kTextConfigBadValue, "entries[0].swap", "unless disk"},
        {R"({"entries": [{"disk": "hd1", "swap": 1}]})", kTextConfigWrongType, "entries[0].swap", "true or false"},
        {R"({"entries": [{"partitionNumber": 255}]})", kTextConfigBadValue, "entries[0].partitionNumber", "from 0 to 254"},
        {R"({"entries": [{"sectorCount": 10000}]})", kTextConfigBadValue, "entries[0].sectorCount", "from 0 to 9999"},
        {R"({"entries": [{"hiddenPartitions": [3, 16]}]})", kTextConfigBadValue, "entries[0].hiddenPartitions[1]", "from 0 to 15"},
        {R"({"entries": [{"hiddenPartitions": 3}]})", kTextConfigWrongType, "entries[0].hiddenPartitions", "a list"},
        {R"({"entries": [{"fileName": "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}]})", kTextConfigBadValue, "entries[0].fileName", "at most 29 bytes"},
        {R"({"entries": [{"text": "123456789012345678901234567890123"}]})", kTextConfigBadValue, "entries[0].text", "at most 32 bytes"},
        {R"({"entries": [{"textBytes": "zz"}]})", kTextConfigBadValue, "entries[0].textBytes", "hexadecimal"},
        {R"({"entries": [{"cells": "AAAA"}]})", kTextConfigBadValue, "entries[0].cells", "cells and cellColours together"},
        {R"({"entries": [{"cells": ")" + cells23 + R"(", "cellColours": "00"}]})", kTextConfigBadValue, "entries[0].cells", "368 bytes in base64"},
        {R"({"entries": [{"picture": 5}]})", kTextConfigWrongType, "entries[0].picture", "a BMP file"},
        {R"({"entries": [{}], "background": "default 3"})", kTextConfigBadValue, "background", "\"default 1\", \"default 2\""},
        {R"({"entries": [{}], "background": {"title": {}}})", kTextConfigBadValue, "background", "\"separator\""},
        {R"({"entries": [{}], "digits": {"cells": "", "colours": ""}})", kTextConfigBadValue, "digits.cells", "160 bytes"},
        {R"({"entries": [{}], "nextDeviceHotkey": "Ctrl+1"})", kTextConfigBadValue, "nextDeviceHotkey", "key name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LoaderImage image{};
        LayOutShippedImage(image);
        MenuLookPlan plan;
        const Failure failure = ConfigFromJson(c.json, image, plan);
        EXPECT_EQ(failure.text, c.text) << FailureText(failure);
        EXPECT_EQ(failure.detail, c.key);
        EXPECT_NE(failure.systemText.find(c.allowed), std::string::npos) << failure.systemText;
    }
}

TEST(JsonConfigErrors, MessagesReadAsSentences) {
    LoaderImage image{};
    LayOutShippedImage(image);
    MenuLookPlan plan;
    const Failure failure = ConfigFromJson(R"({"entries": [{"colour": "Pink"}]})", image, plan);
    EXPECT_EQ(FailureText(failure).rfind("The value of the configuration key entries[0].colour is not allowed; "
                                         "allowed: \"Black\", \"DarkBlue\"", 0), 0u)
        << FailureText(failure);
}

}  // namespace
}  // namespace tolvin
