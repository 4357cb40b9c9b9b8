#include "config/loader_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "boot/blobs.h"

namespace tolvin {
namespace {

TEST(ImageLength, CoversDigitGlyphsAndTheItemRecords) {
    EXPECT_EQ(ImageLength(2), 0x2A00u);
    EXPECT_EQ(ImageSectorCount(2, 512), 21u);
    EXPECT_EQ(ImageLength(9), 0x3800u);
    EXPECT_EQ(ImageSectorCount(9, 512), 28u);
    // Counts read from a damaged header never reach past the image buffer.
    EXPECT_EQ(ImageLength(0), ImageLength(2));
    EXPECT_EQ(ImageLength(200), ImageLength(9));
    EXPECT_LE(ImageSectorCount(200, 4096) * 4096u, kImageBufferBytes);
}

TEST(PlanPlacement, AuxLbaOneIsOneRunFromSectorZero) {
    const auto runs = PlanPlacement(1, 6, 512);
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 1u);
    EXPECT_EQ((*runs)[0], (PlacementRun{0, 0, ImageSectorCount(6, 512)}));
}

TEST(PlanPlacement, OtherAuxLbaSplitsSectorZeroFromTheRest) {
    const auto runs = PlanPlacement(2048, 9, 512);
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 2u);
    EXPECT_EQ((*runs)[0], (PlacementRun{0, 0, 1}));
    EXPECT_EQ((*runs)[1], (PlacementRun{2048, 512, 27}));
    // Image sector 15 (the entry table) lands at auxLba + 14.
    EXPECT_EQ((*runs)[1].lba + (0x1E00 - (*runs)[1].imageOffset) / 512, 2048u + 14u);
}

TEST(PlanPlacement, RefusesAuxLbaZeroAndOddSectorSizes) {
    EXPECT_FALSE(PlanPlacement(0, 6, 512));
    EXPECT_FALSE(PlanPlacement(1, 6, 0));
    EXPECT_FALSE(PlanPlacement(1, 6, 520));
}

TEST(BootAuxSectorCount, ReadsUpToImageOffset3E00) {
    EXPECT_EQ(BootAuxSectorCount(512), 30u);
    EXPECT_EQ(BootAuxSectorCount(4096), 3u);
}

TEST(ImageSeal, CoversTheStoredImageButNotWhatABootRewrites) {
    LoaderImage base;
    LayOutShippedImage(base);
    base.sector0.header.itemCount = 3;   // stored length 0x2C00
    base.items[1].glyphs[22].rows[15] = 0x42;
    SealImage(base);
    ASSERT_EQ(base.imageSeal.get(), ImageSeal(base));
    struct Case {
        std::size_t offset;
        bool changesSeal;
        const char* what;
    };
    const Case cases[] = {
        {0x002, true, "signature"},
        {0x028, true, "timeoutTicks"},
        {0x031, false, "lastSelected"},
        {0x100, true, "first-stage code"},
        {0x183, true, "the disk address packet as stored"},
        {0x192, false, "hasExtensions"},
        {0x1B8, false, "disk signature"},
        {0x1C2, false, "a partition's type (hidden at boot)"},
        {0x1FF, false, "boot signature"},
        {0x200, true, "first byte of the auxiliary code"},
        {0x1DF5, true, "signatureCopy"},
        {0x1E01, true, "entry 1"},
        {0x1FE0, false, "the seal itself"},
        {0x1FE3, false, "the seal itself"},
        {0x1FE4, true, "the spare bytes after the seal"},
        {0x2BFF, true, "the last byte of item record 2"},
        {0x2C00, false, "item record 3, past the stored length"},
    };
    for (const Case& c : cases) {
        LoaderImage changed = base;
        changed.bytes()[c.offset] ^= 0x5A;
        EXPECT_EQ(ImageSeal(changed) != base.imageSeal.get(), c.changesSeal) << c.what;
    }
    // A different itemCount reaches a different length (and is a header byte).
    LoaderImage longer = base;
    longer.sector0.header.itemCount = 4;
    EXPECT_NE(ImageSeal(longer), ImageSeal(base));
}

std::array<std::uint8_t, 512> SectorWith(const char* signature, std::uint8_t major, std::uint8_t minor,
                                         std::uint8_t patch) {
    std::array<std::uint8_t, 512> s{};
    std::memcpy(s.data() + 2, signature, std::strlen(signature) + 1);
    s[0x12] = major;
    s[0x13] = minor;
    s[0x14] = patch;
    return s;
}

TEST(DefaultEntry, BootsThePartitionsBootSectorAndActivatesOnlyAPrimary) {
    struct Case {
        std::uint8_t partition;
        bool activates;
    };
    for (const Case c : {Case{0, true}, Case{3, true}, Case{4, false}, Case{0x7F, false}, Case{kNoPartition, false}}) {
        SCOPED_TRACE(static_cast<int>(c.partition));
        const BootEntry e = DefaultEntry(3, c.partition);
        EXPECT_EQ(e.partitionNumber, c.partition);
        EXPECT_EQ(e.flags, c.activates ? kFlagActivate : 0);
        EXPECT_EQ(IsPrimaryPartition(c.partition), c.activates);
        EXPECT_EQ(e.source, kSourcePbr);
        EXPECT_EQ(e.bootType, kBootPbr);
        EXPECT_EQ(e.hotkey.get(), 0x0433);   // the key "3"
        EXPECT_EQ(e.sectorCount.get(), 1);
        EXPECT_EQ(e.lba.get(), 0u);
    }
}

TEST(HighlightColours, BackgroundInTheHighNibbleAndUnsetColoursTakeTheDefaults) {
    for (int colour = 0; colour < 8; ++colour)
        EXPECT_EQ(HighlightBackgroundColour(StoredHighlightBackground(colour)), static_cast<unsigned>(colour));
    EXPECT_EQ(StoredHighlightBackground(7), 0x70);
    EXPECT_EQ(StoredHighlightBackground(-1), 0x10);   // DarkBlue
    EXPECT_EQ(StoredHighlightForeground(12), 12);
    EXPECT_EQ(StoredHighlightForeground(-1), 15);     // White
}

TEST(DetectLoaderVersion, VersionAndSignatureTable) {
    struct Case {
        const char* signature;
        std::uint8_t major, minor, patch;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {"TOLVIN by Kavro", 0, 2, 1, 0x0201},
        {"tolvin BY kavro", 0, 2, 1, 0x0201},   // letter case is ignored
        {"TOLVIN by Kavro", 0, 2, 0, 0x0200},
        {"TOLVIN by Kavro", 0, 1, 0, 0},        // 0.1.0 to 0.1.2 are not recognised
        {"TOLVIN by Kavro", 0, 1, 2, 0},
        {"TOLVIN by Kavro", 0, 1, 3, 0x0103},
        {"TOLVIN by Kavro", 0, 1, 7, 0x0107},   // recognised, settings unreadable
        {"TOLVIN by Kavro", 0, 2, 5, 0x0205},
        {"TOLVIN by Kavro", 0, 3, 0, 0x0300},
        {"TOLVIN by Kavro", 1, 2, 1, 0},        // any other major
        {"TOLVIN by Kavro", 0, 0, 0, 0},        // 0.0.0 reads as not recognised
        {"TOLVIN by Kavr", 0, 2, 1, 0},         // shorter text
        {"TOLVIN by Kavrox", 0, 2, 1, 0},       // longer text
        {"XOLVIN by Kavro", 0, 2, 1, 0},
    };
    for (const Case& c : cases) {
        const auto sector = SectorWith(c.signature, c.major, c.minor, c.patch);
        EXPECT_EQ(DetectLoaderVersion(sector.data()), c.expected)
            << c.signature << " " << int(c.major) << "." << int(c.minor) << "." << int(c.patch);
    }
}

TEST(DetectLoaderVersion, SignatureFieldWithoutTerminatorIsNotRecognised) {
    auto sector = SectorWith("TOLVIN by Kavro", 0, 2, 1);
    sector[2 + 15] = 'X';   // the NUL at the end of the 16-byte field is gone
    EXPECT_EQ(DetectLoaderVersion(sector.data()), 0u);
}

TEST(FormatLoaderVersion, DialogStyle) {
    EXPECT_EQ(FormatLoaderVersion(0), "N/A");
    EXPECT_EQ(FormatLoaderVersion(0x0201), "0.2.1");
    EXPECT_EQ(FormatLoaderVersion(0x0106), "0.1.6");
}

TEST(LayoutForVersion, ReadableVersionsOnly) {
    for (std::uint16_t v : {0x0201, 0x0200, 0x0103, 0x0104, 0x0105, 0x0106}) EXPECT_TRUE(LayoutForVersion(v)) << v;
    for (std::uint16_t v : {0x0000, 0x0102, 0x0107, 0x0202, 0x0300}) EXPECT_FALSE(LayoutForVersion(v)) << v;
    EXPECT_EQ(LayoutForVersion(0x0104)->headerOffset, 0x025u);
    EXPECT_EQ(LayoutForVersion(0x0103)->entryBytes, 32u);
    EXPECT_EQ(LayoutForVersion(0x0103)->titleRowOffset, 0x1200u);
    EXPECT_EQ(LayoutForVersion(0x0105)->firstItemOffset, 0x1C00u);
}

TEST(LayoutRecords, FieldsLandAtTheirImageOffsets) {
    LoaderImage image{};
    image.sector0.header.auxLba = 0x1122334455667788ull;
    image.sector0.header.timeoutTicks = 182;
    image.entries[1].hotkey = 0x0332;
    image.entries[1].lba = 0x0102030405060708ull;
    image.items[7].colours[0] = 0x0A;
    image.digits.colours[0] = 0x0B;
    const std::uint8_t* b = image.bytes();
    EXPECT_EQ(GetLe64(b + 0x01B), 0x1122334455667788ull);
    EXPECT_EQ(GetLe16(b + 0x028), 182u);
    EXPECT_EQ(GetLe16(b + 0x1E30 + 0x04), 0x0332u);
    EXPECT_EQ(GetLe64(b + 0x1E30 + 0x08), 0x0102030405060708ull);
    EXPECT_EQ(b[0x2800 + 7 * 512 + 0x1E0], 0x0A);
    EXPECT_EQ(b[0x2600 + 0x1E0], 0x0B);
}

TEST(DigitGlyphsBlob, HoldsTheTenGlyphsAndCyanColours) {
    const auto blob = DigitGlyphsBlob();
    ASSERT_EQ(blob.size(), 512u);
    const std::uint8_t zero[16] = {0x00, 0x00, 0x3E, 0x5D, 0x63, 0x63, 0x63, 0x41,
                                   0x00, 0x41, 0x63, 0x63, 0x63, 0x5D, 0x3E, 0x00};
    const std::uint8_t seven[16] = {0x00, 0x00, 0x7E, 0x3D, 0x03, 0x03, 0x03, 0x01,
                                    0x00, 0x01, 0x03, 0x03, 0x03, 0x03, 0x01, 0x00};
    EXPECT_EQ(std::memcmp(blob.data(), zero, 16), 0);
    EXPECT_EQ(std::memcmp(blob.data() + 7 * 16, seven, 16), 0);
    EXPECT_EQ(blob[9 * 16 + 13], 0x1D);   // last glyph is digit 9
    for (std::size_t i = 0xA0; i < 0x1E0; ++i) ASSERT_EQ(blob[i], 0) << i;
    for (std::size_t i = 0x1E0; i < 0x200; ++i) ASSERT_EQ(blob[i], 0x0B) << i;
}

}  // namespace
}  // namespace tolvin

namespace tolvin {
namespace {

TEST(ConventionalMbrBlob, IsOneSectorWithAnEmptyTableAndItsMessages) {
    const auto blob = ConventionalMbrBlob();
    ASSERT_EQ(blob.size(), 512u);
    for (std::size_t i = 440; i < 510; ++i) ASSERT_EQ(blob[i], 0) << i;
    EXPECT_EQ(blob[510], 0x55);
    EXPECT_EQ(blob[511], 0xAA);
    // Each message is found at run address 0x0700 + its pointer byte, i.e. sector offset 0x100 + pointer.
    const struct {
        std::size_t pointerAt;
        const char* text;
    } messages[] = {{0x1B5, "Invalid partition table"},
                    {0x1B6, "Error loading operating system"},
                    {0x1B7, "Missing operating system"}};
    for (const auto& m : messages) {
        const std::size_t at = 0x100 + blob[m.pointerAt];
        EXPECT_STREQ(reinterpret_cast<const char*>(blob.data() + at), m.text);
    }
    EXPECT_EQ(blob[0x1B5], 0x2C);
    EXPECT_EQ(blob[0x1B6], 0x44);
    EXPECT_EQ(blob[0x1B7], 0x63);
}

}  // namespace
}  // namespace tolvin
