#include "hotkeys/key_table.h"

#include <gtest/gtest.h>

#include "config/hide_mask.h"

namespace tolvin {
namespace {

TEST(KeyCodeTable, LooksUpWordsAndHotkeysByTheFirstMatchingRow) {
    const struct {
        std::uint8_t vk, modifiers;
        KeyWord word;
    } strikes[] = {
        {'A', 0, 0x1E61},
        {'A', kModShift | kModCtrl, 0x1E41},        // Shift wins over Ctrl
        {'A', kModCtrl, 0x1E01},
        {'1', kModCtrl, kKeyUnsupported},
        {0x0D, 0, 0xE00D},                          // either Enter: the keypad row comes first
        {0x0D, kModExtended, 0xE00D},
        {0xBC, 0, 0},                               // the comma key is not in the table
        {0x26, kModAlt, 0x9800},
    };
    for (const auto& s : strikes) EXPECT_EQ(KeyWordForHotkey(s.vk, s.modifiers), s.word) << int(s.vk);

    const struct {
        KeyWord word;
        HotkeyValue hotkey;
    } words[] = {
        {0x3920, 0x0020},   // Space, plain column first
        {0x48E0, 0x0826},   // grey Up arrow: extended
        {0x1E01, 0x0241},   // Ctrl+A
        {0xE00D, 0x080D},   // keypad Enter: extended
        {0x1234, 0},        // in no cell
        {0x011B, 0x001B},
    };
    for (const auto& w : words) EXPECT_EQ(HotkeyForKeyWord(w.word), w.hotkey) << std::hex << w.word;
}

TEST(KeyCodeTable, ParsesHexAndNames) {
    EXPECT_EQ(ParseHex("48e0"), 0x48E0u);
    EXPECT_EQ(ParseHex(""), 0u);
    EXPECT_EQ(ParseHex("123456789ABCDEF0"), 0x9ABCDEF0u);   // 16 digits: the last eight count
    EXPECT_EQ(ParseHex("123456789ABCDEF01"), 0u);           // 17: refused
    EXPECT_EQ(KeyWordName(0x0231), "1");
    EXPECT_EQ(KeyWordName(0x1E01), "Ctrl+A");
    EXPECT_EQ(KeyWordName(0x1234), std::nullopt);
    EXPECT_EQ(KeyWordFromName("ctrl+a"), 0x1E01);
    EXPECT_EQ(KeyWordFromName("F1"), 0x3B00);
    EXPECT_EQ(KeyWordFromName("Ctrl+1"), std::nullopt);     // INT 16h does not report it
    EXPECT_EQ(KeyWordFromName("Hyper+Q"), std::nullopt);
    for (const KeyCodeRow& row : KeyCodeTable()) {          // every supported word names itself back
        for (KeyWord word : row.words) {
            if (word == kKeyUnsupported) continue;
            EXPECT_EQ(KeyWordFromName(*KeyWordName(word)), word) << std::hex << word;
        }
    }
}

TEST(HideMask, MapsPartitionsAndChecksByPartitionNumber) {
    std::vector<ListedPartition> partitions;
    for (std::int32_t number : {0, 1, 4, 5, 40}) {   // 40: past the mask's bits
        ListedPartition partition;
        partition.record.number = number;
        partitions.push_back(partition);
    }
    EXPECT_EQ(PartitionsNamedByMask(partitions, (1u << 0) | (1u << 5) | (1u << 9)),
              (std::vector<bool>{true, false, false, true, false}));
    EXPECT_EQ(MaskOfCheckedPartitions(partitions, {true, false, true, false, true}), (1u << 0) | (1u << 4));
    EXPECT_EQ(MaskOfCheckedPartitions(partitions, std::vector<bool>(partitions.size(), false)), 0u);

    // Only the partitions of the entry's own disk can be hidden by its mask.
    partitions[1].disk = partitions[3].disk = 1;
    const auto numbers = [](const std::vector<ListedPartition>& listed) {
        std::vector<std::int32_t> n;
        for (const ListedPartition& p : listed) n.push_back(p.record.number);
        return n;
    };
    EXPECT_EQ(numbers(HideablePartitions(partitions, 0)), (std::vector<std::int32_t>{0, 4, 40}));
    EXPECT_EQ(numbers(HideablePartitions(partitions, 1)), (std::vector<std::int32_t>{1, 5}));
    EXPECT_TRUE(HideablePartitions(partitions, 2).empty());
}

}  // namespace
}  // namespace tolvin
