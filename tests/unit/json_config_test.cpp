#include "config/json_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "config/field_table.h"
#include "config/item_text.h"
#include "graphics/look_plan.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/menu_image.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/temp_file.h"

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

// Reads a configuration into a fresh image of the shipped layout.
Failure ReadFresh(const std::string& json, LoaderImage& image, MenuLookPlan& plan) {
    image = LoaderImage{};
    LayOutShippedImage(image);
    return ConfigFromJson(json, image, plan);
}

class JsonConfig : public ::testing::Test {
protected:
    void TearDown() override { DestroyPreviewCanvas(canvas); }
    PreviewCanvas canvas;
    test::RecordingReporter reporter;
};

// Every setting and entry field away from its default, texts in code page
// 936, texts that are no text of it or hold control characters, hotkeys with
// and without a name, changed digit glyphs: written out and read back into a
// fresh image, the stored bytes are the same, and so is the JSON written again.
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
    SetText(image.items[3], "\xff\xfe no GBK");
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
    std::strcpy(image.entries[2].fileName.data(), "CSI \xc2\x9b");   // a C1 control
    image.entries[2].flags = kFlagActivate | kFlagHide;
    SetEntryDisk(image.entries[2], 7, true);
    SetEntryDisk(image.entries[3], 1, false);
    image.entries[4].hotkey = 0x011B;   // the next-device row: Esc
    image.digits.glyphs[3].rows[7] ^= 0xFF;

    const auto gbk = OpenCodepage(936);
    ASSERT_TRUE(gbk);
    const std::string json = ConfigToJson(image, *gbk);
    EXPECT_EQ(json.rfind("{\n  \"codepage\": 936,", 0), 0u) << json;
    EXPECT_NE(json.find("\"text\": \"\\u001b[2J\xe6\xb5\x8b\xe8\xaf\x95\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"textBytes\": \"fffe206e6f2047424b\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"fileName\": \"CSI \\u009b\""), std::string::npos) << json;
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
    EXPECT_EQ(plan.codepage, 936u);
    EXPECT_EQ(ConfigToJson(back, *gbk), json);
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

// A picture that cannot be used is refused in one sentence that names its
// key and its file, in either language, and why when the system says.
TEST_F(JsonConfig, PictureFailuresNameTheKeyAndTheFile) {
    test::TempFile missing("tolvin-missing"), notBmp("tolvin-text"), huge("tolvin-huge"), small("tolvin-small");
    notBmp.Write({'h', 'e', 'l', 'l', 'o'});
    huge.Write({'B', 'M'});
    huge.Resize(128u << 20);   // sparse: larger than any picture of 4096 x 4096 pixels
    RasterCanvas tiny(100, 16);   // wide enough for an item, too small for a background
    tiny.FillRect({0, 0, 100, 16}, MakeRgb(255, 0, 0));
    small.Write(test::EncodeBmp(tiny, 24));
    const std::string folder = std::filesystem::temp_directory_path().string();
    struct Case {
        const char* json;   // %s: the picture's path
        std::string path;
        TextId text;
        const char* key;
        TextId why;         // the reader's reason, told in the same language
    } cases[] = {
        {R"({"entries": [{"picture": "%s"}]})", missing.path(), kTextPictureMissing, "entries[0].picture", kTextNone},
        {R"({"entries": [{}, {"picture": "%s"}]})", folder, kTextPictureIsFolder, "entries[1].picture", kTextNone},
        {R"({"entries": [{"picture": "%s"}]})", notBmp.path(), kTextPictureNotBmp, "entries[0].picture", kTextBmpNotBmp},
        {R"({"entries": [{"picture": "%s"}]})", huge.path(), kTextPictureTooLarge, "entries[0].picture", kTextNone},
        {R"({"entries": [{}], "background": {"picture": "%s"}})", small.path(), kTextBackgroundTooSmall,
         "background.picture", kTextNone},
        {R"({"entries": [{}], "background": {"picture": "%s"}})", missing.path(), kTextPictureMissing,
         "background.picture", kTextNone},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key + std::string(" ") + k.path);
        LoaderImage image{};
        LayOutShippedImage(image);
        MenuLookPlan plan;
        std::string quoted;   // the path inside a JSON string (Windows paths hold backslashes)
        for (char c : k.path) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
        const std::string json = FormatText(k.json, {quoted});
        ASSERT_FALSE(ConfigFromJson(json, image, plan).failed());
        if (!canvas.surface) {
            ASSERT_TRUE(CreatePreviewCanvas(canvas, Language::English, reporter));
        }
        const Failure failure = DrawLookPlan(canvas, image, plan, reporter);
        ASSERT_EQ(failure.text, k.text) << FailureText(failure);
        for (Language language : {Language::English, Language::SimplifiedChinese}) {
            const std::string said = FailureText(failure, language);
            EXPECT_NE(said.find(k.key), std::string::npos) << said;
            EXPECT_NE(said.find(k.path), std::string::npos) << said;
            EXPECT_NE(said.find(MessageText(k.why, language)), std::string::npos) << said;
            EXPECT_EQ(said.find("%s"), std::string::npos) << said;
        }
    }
    EXPECT_TRUE(reporter.warnings.empty());   // the failure says it all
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
        {R"({"entries": [{"text": "a这是第一个系统这是第一个系统启动"}]})", kTextConfigBadValue, "entries[0].text",
         "at most 32 bytes in code page 936"},   // 33 bytes of GBK
        {R"({"codepage": 1252, "entries": [{"text": "DOS"}, {"text": "启动"}]})", kTextConfigBadValue, "entries[1].text",
         "code page 1252, which has no \"启\""},
        {R"({"codepage": 4, "entries": [{}]})", kTextConfigBadValue, "codepage", "a code page this system knows"},
        {R"({"codepage": "936", "entries": [{}]})", kTextConfigWrongType, "codepage", "an integer"},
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
        LoaderImage image;
        MenuLookPlan plan;
        const Failure failure = ReadFresh(c.json, image, plan);
        EXPECT_EQ(failure.text, c.text) << FailureText(failure);
        EXPECT_EQ(failure.detail, c.key);
        EXPECT_NE(failure.systemText.find(c.allowed), std::string::npos) << failure.systemText;
    }
}

// Texts are stored in the configuration's code page, which defaults to 936
// when a text holds a Chinese character (what it cannot hold is refused
// above, with the entry's key).
TEST(JsonConfigCodepage, TextsAreStoredInTheCodepage) {
    const std::string sixteen = "这是第一个系统这是第一个系统启动";   // 32 bytes of GBK, 48 of UTF-8
    struct Case {
        std::string json;
        unsigned codepage;
        std::string stored;   // entry 1's bytes
    } cases[] = {
        {R"({"entries": [{"text": "启动 Linux"}]})", 936, "\xc6\xf4\xb6\xaf Linux"},
        {R"({"entries": [{"text": "Caf\u00e9"}, {"text": "DOS"}]})", 1252, "Caf\xe9"},
        {R"({"codepage": 936, "entries": [{"text": "DOS"}]})", 936, "DOS"},
        {R"({"entries": [{"text": ")" + sixteen + R"("}]})", 936,
         "\xd5\xe2\xca\xc7\xb5\xda\xd2\xbb\xb8\xf6\xcf\xb5\xcd\xb3\xd5\xe2\xca\xc7\xb5\xda\xd2\xbb\xb8\xf6\xcf\xb5\xcd\xb3"
         "\xc6\xf4\xb6\xaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LoaderImage image;
        MenuLookPlan plan;
        const Failure failure = ReadFresh(c.json, image, plan);
        ASSERT_FALSE(failure.failed()) << FailureText(failure);
        EXPECT_EQ(plan.codepage, c.codepage);
        EXPECT_EQ(StoredItemText(image.items[0]), c.stored);
    }
    EXPECT_EQ(cases[3].stored.size(), 32u);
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
