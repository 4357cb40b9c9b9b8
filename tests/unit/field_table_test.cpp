// The field table is the one list of the header and entry fields; the boot
// code's constants and the boot-test harness keep lists of their own, which
// must not drift from it.
#include "config/field_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace tolvin {
namespace {

TEST(FieldTable, CoversEveryByteOfBothRecordsOnce) {
    for (const auto& [fields, size] : {std::pair{HeaderFields(), sizeof(LoaderHeader)},
                                       std::pair{EntryFields(), sizeof(BootEntry)}}) {
        std::size_t next = 0;
        for (const FieldInfo& field : fields) {
            EXPECT_EQ(field.offset, next) << field.name;
            next = field.offset + field.width;
        }
        EXPECT_EQ(next, size);
    }
}

TEST(FieldTable, ReadsAndWritesLittleEndianFields) {
    LoaderHeader header{};
    SetField(&header, *FindField(HeaderFields(), "auxLba"), 0x0102030405060708ull);
    SetField(&header, *FindField(HeaderFields(), "timeoutTicks"), 0x1234);
    EXPECT_EQ(header.auxLba.get(), 0x0102030405060708ull);
    EXPECT_EQ(header.timeoutTicks.get(), 0x1234);
    EXPECT_EQ(GetField(&header, *FindField(HeaderFields(), "timeoutTicks")), 0x1234u);
    EXPECT_EQ(FindField(EntryFields(), "noSuchField"), nullptr);
}

#ifdef TOLVIN_SOURCE_DIR
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(TOLVIN_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// name = value of every "NAME equ HEADER + N" or "NAME equ 0xNN" line.
std::map<std::string, std::size_t> AsmOffsets(const std::string& text) {
    std::map<std::string, std::size_t> offsets;
    const std::regex line(R"((\w+)\s+equ\s+(?:HEADER\s*\+\s*)?(0x[0-9A-Fa-f]+|\d+)\b)");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        offsets[(*it)[1]] = std::stoul((*it)[2], nullptr, 0);
    return offsets;
}

TEST(FieldTable, BootConstantsMatch) {
    const auto offsets = AsmOffsets(ReadSource("boot/layout.inc"));
    ASSERT_FALSE(offsets.empty());
    const std::map<std::string, std::string> headerNames = {
        {"heads", "HDR_HEADS"}, {"sectorsPerTrack", "HDR_SECTORS_PER_TRACK"},
        {"bytesPerSector", "HDR_BYTES_PER_SECTOR"}, {"auxLba", "HDR_AUX_LBA"}, {"itemCount", "HDR_ITEM_COUNT"},
        {"highlightMode", "HDR_HIGHLIGHT_MODE"}, {"highlightBackground", "HDR_HIGHLIGHT_BG"},
        {"highlightForeground", "HDR_HIGHLIGHT_FG"}, {"autoBoot", "HDR_AUTO_BOOT"},
        {"timeoutTicks", "HDR_TIMEOUT_TICKS"}, {"menuX", "HDR_MENU_X"}, {"menuY", "HDR_MENU_Y"},
        {"hideMenu", "HDR_HIDE_MENU"}, {"hotkeySelectsOnly", "HDR_HOTKEY_SELECTS_ONLY"},
        {"sectorsPerRead", "HDR_SECTORS_PER_READ"}, {"defaultEntry", "HDR_DEFAULT_ENTRY"},
        {"lastSelected", "HDR_LAST_SELECTED"}};
    const std::map<std::string, std::string> entryNames = {
        {"partitionNumber", "BE_PARTITION"}, {"flags", "BE_FLAGS"}, {"source", "BE_SOURCE"},
        {"bootType", "BE_BOOT_TYPE"}, {"hotkey", "BE_HOTKEY"}, {"sectorCount", "BE_SECTOR_COUNT"},
        {"lba", "BE_LBA"}, {"hideMask", "BE_HIDE_MASK"}, {"fileName", "BE_FILE_NAME"}};
    for (const auto& [fields, names] : {std::pair{HeaderFields(), headerNames}, std::pair{EntryFields(), entryNames}}) {
        ASSERT_EQ(fields.size(), names.size());
        for (const FieldInfo& field : fields) {
            const std::string asmName = names.at(std::string(field.name));
            ASSERT_TRUE(offsets.count(asmName)) << asmName;
            EXPECT_EQ(offsets.at(asmName), field.offset) << asmName;
        }
    }
    EXPECT_EQ(offsets.at("IMG_HEADER"), offsetof(LoaderBootSector, header));
    EXPECT_EQ(offsets.at("ENTRY_BYTES"), sizeof(BootEntry));
    EXPECT_EQ(offsets.at("FILE_NAME_BYTES"), sizeof(BootEntry::fileName));
    // The seal that ties the auxiliary part to sector 0 is computed by both sides.
    EXPECT_EQ(offsets.at("IMG_SEAL"), offsetof(LoaderImage, imageSeal));
    EXPECT_EQ(offsets.at("SEAL_BYTES"), sizeof(LoaderImage::imageSeal));
    EXPECT_EQ(offsets.at("SEAL_BASIS"), kSealBasis);
    EXPECT_EQ(offsets.at("SEAL_PRIME"), kSealPrime);
    EXPECT_EQ(offsets.at("IMG_HAS_EXTENSIONS"), kSealSkipsHasExtensions);
    EXPECT_EQ(offsets.at("IMG_HEADER") + offsets.at("HDR_LAST_SELECTED"), kSealSkipsLastSelected);
    EXPECT_EQ(offsets.at("IMG_MBR_TAIL"), offsetof(LoaderBootSector, mbrTail));
    EXPECT_EQ(offsets.at("IMG_DIGITS"), offsetof(LoaderImage, digits));
    EXPECT_EQ(offsets.at("IMG_AUX"), sizeof(LoaderBootSector));
    // The bits of flags, and the flags field's range, which must allow exactly them.
    EXPECT_EQ(offsets.at("FLAG_ACTIVATE"), kFlagActivate);
    EXPECT_EQ(offsets.at("FLAG_HIDE"), kFlagHide);
    EXPECT_EQ(offsets.at("FLAG_DISK_MASK"), kFlagDiskMask);
    EXPECT_EQ(offsets.at("FLAG_DISK_SHIFT"), kFlagDiskShift);
    EXPECT_EQ(offsets.at("FLAG_SWAP"), kFlagSwap);
    EXPECT_EQ(kFlagDiskMask >> kFlagDiskShift, kMaxEntryDisk);
    EXPECT_EQ(FindField(EntryFields(), "flags")->max,
              offsets.at("FLAG_ACTIVATE") | offsets.at("FLAG_HIDE") | offsets.at("FLAG_DISK_MASK") |
                  offsets.at("FLAG_SWAP"));
}

TEST(FieldTable, BootTestHarnessMatches) {
    const std::string text = ReadSource("tests/e2e/bootlib.py");
    const std::regex item(R"#("(\w+)": \((0x[0-9A-Fa-f]+), (\d+)\))#");
    std::map<std::string, std::pair<std::size_t, std::size_t>> harness;
    for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it)
        harness[(*it)[1]] = {std::stoul((*it)[2], nullptr, 16), std::stoul((*it)[3])};
    ASSERT_EQ(harness.size(), HeaderFields().size());
    for (const FieldInfo& field : HeaderFields()) {
        const auto found = harness.find(std::string(field.name));
        ASSERT_NE(found, harness.end()) << field.name;
        EXPECT_EQ(found->second.first, offsetof(LoaderBootSector, header) + field.offset) << field.name;
        EXPECT_EQ(found->second.second, field.width) << field.name;
    }
}
#endif

}  // namespace
}  // namespace tolvin
