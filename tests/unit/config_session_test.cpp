// The configuration store: loading from disks, files and defaults, the
// store rules of the controls, and the safe install.
#include "config/config_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "boot/blobs.h"
#include "config/control_rules.h"
#include "config/image_install.h"
#include "graphics/canvas_menu_look.h"
#include "partitions/partition_list.h"
#include "tests/support/paths.h"
#include "tests/support/temp_file.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

// A partition as the partition list holds it.
ListedPartition Listed(std::int32_t number, unsigned disk = 0) {
    ListedPartition partition;
    partition.disk = disk;
    partition.record.number = number;
    return partition;
}

// A session with a preview canvas to draw the default look on.
struct Editor {
    Editor() { EXPECT_TRUE(CreatePreviewCanvas(canvas, Language::English, reporter)); }
    ~Editor() { DestroyPreviewCanvas(canvas); }

    void Read(DiskIo& io) {
        partitions = ListPartitions(io);
        ReadConfigFromDisk(session, {io, partitions, look});
    }
    void Load(DiskIo& io, const std::string& path) { LoadConfigFromFile(session, path, {io, partitions, look}); }
    // Installs what the controls would show, unchanged.
    bool Write(DiskIo& io) {
        return WriteConfigToDisk(session, io, ShowEntryControls(session, partitions), ShowHeaderControls(session));
    }

    test::RecordingReporter reporter;
    PreviewCanvas canvas;
    CanvasMenuLook look{canvas, reporter};
    ConfigSession session;
    std::vector<ListedPartition> partitions;
};

// A private copy of a fixture disk.
struct DiskCopy {
    explicit DiskCopy(const std::string& fixture) {
        std::filesystem::copy_file(test::FixturePath(fixture), file.path(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    test::TempFile file;
};

std::string ItemText(const LoaderImage& image, unsigned i) {
    const auto& text = image.items[i - 1].text;
    return std::string(text.data(), strnlen(text.data(), text.size()));
}

TEST(ConfigStore, DefaultsFromARealDiskThenReadBackWhatWasInstalled) {
    DiskCopy copy("boot-parts.img");
    test::ImageDisk disk(copy.file.path());
    ASSERT_TRUE(disk.selected);
    Editor editor;
    editor.Read(disk.io);
    const ConfigSession& s = editor.session;
    EXPECT_FALSE(s.readFromDiskEnabled);
    ASSERT_EQ(s.workingHeader.itemCount, 5);   // FAT32, NTFS and two logical partitions
    const std::uint8_t numbers[] = {0, 1, 4, 5};
    for (unsigned i = 1; i <= 4; ++i) {
        const BootEntry& e = s.image.entries[i - 1];
        EXPECT_EQ(e.partitionNumber, numbers[i - 1]) << i;
        EXPECT_EQ(e.flags, i <= 2 ? kFlagActivate : 0) << i;   // primaries only
        EXPECT_EQ(e.hotkey.get(), (i + 1) * 256 + 0x30 + i) << i;
        EXPECT_EQ(e.sectorCount.get(), 1) << i;
        EXPECT_EQ(ItemText(s.image, i), "* This is OS " + std::to_string(i) + ".");
        EXPECT_EQ(s.image.items[i - 1].colours[31], 10) << i;    // green
    }
    EXPECT_EQ(std::memcmp(&s.image.digits, DigitGlyphsBlob().data(), sizeof(DigitGlyphs)), 0);
    EXPECT_NE(s.image.title.colours, decltype(s.image.title.colours){});   // the background picture's rows

    ASSERT_TRUE(editor.Write(disk.io)) << disk.reporter.errors.front();
    EXPECT_EQ(disk.reporter.information.back(), "TOLVIN v0.21 successfully installed to " + copy.file.path() + "!");
    const LoaderImage written = editor.session.image;

    Editor again;
    again.Read(disk.io);
    EXPECT_TRUE(again.session.readFromDiskEnabled);
    EXPECT_EQ(again.session.loadedVersion, 0x0201);
    // What was read is what was installed: stored again, it seals to the same value.
    LoaderImage readBack = again.session.image;
    SealImage(readBack);
    EXPECT_EQ(std::memcmp(readBack.bytes(), written.bytes(), ImageLength(5)), 0);
    ASSERT_TRUE(again.Write(disk.io));
    EXPECT_EQ(disk.reporter.information.back(), "TOLVIN successfully configged!");
    EXPECT_TRUE(disk.reporter.errors.empty());
}

// The first-install message names a physical drive by its number and anything else by its path.
TEST(ConfigStore, InstallMessageNamesDrivesByNumberAndFilesByPath) {
    const struct {
        const char* path;
        std::uint32_t number;
        bool byNumber;
    } cases[] = {{"\\\\.\\PhysicalDrive0", 0, true},
                 {"\\\\.\\PhysicalDrive12", 12, true},
                 {"\\\\.\\PhysicalDrive1", 0, false},   // a path that is not the disk's own number
                 {"/dev/sdb", 0, false},
                 {"C:\\images\\disk0.img", 0, false}};
    for (const auto& c : cases) {
        TargetDisk disk;
        disk.devicePath = c.path;
        disk.diskNumber = c.number;
        EXPECT_EQ(NamedByNumber(disk), c.byNumber) << c.path;
    }
}

TEST(ConfigStore, ControlsAreStoredByTheDialogsRules) {
    test::MemoryDisk m(4096);
    test::SetEntry(m.memory.Sector(0), 0, 0x0C, 2048, 2048);
    ConfigSession s;
    ResetConfig(s);
    s.selectedItem = 2;
    s.image.entries[1].hotkey = 0x3920;
    s.image.entries[1].hideMask = 0x0021;

    EntryControls entry;
    entry.source = kSourceFile;
    entry.fileName = "boot/a-very-long-file-name-that-goes-on.bin";
    entry.partitionNumber = 4;
    entry.bootTypeIndex = 2;
    entry.hide = true;
    HeaderControls header;
    header.seconds = 99;
    header.lastSelect = true;
    header.defaultEntry = 3;
    header.auxLbaText = "";
    StoreHeader(s, entry, header, m.disk);
    const BootEntry& e = s.image.entries[1];
    EXPECT_STREQ(e.fileName.data(), "BOOT/A-VERY-LONG-FILE-NAME-TH");   // upper case, 29 characters
    EXPECT_EQ(e.partitionNumber, 4);
    EXPECT_EQ(e.flags, kFlagHide);
    EXPECT_EQ(e.hotkey.get(), 0x3920);   // kept from the table
    EXPECT_EQ(e.hideMask.get(), 0x0021);
    EXPECT_EQ(e.sectorCount.get(), 0);
    const LoaderHeader& h = s.image.sector0.header;
    EXPECT_EQ(h.timeoutTicks.get(), 1802);
    EXPECT_EQ(h.defaultEntry, 255);                       // "Last select" whatever the number says
    EXPECT_EQ(h.auxLba.get(), 0u);                        // an empty field
    EXPECT_EQ(h.highlightMode, kHighlightNone);           // no mode button checked
    EXPECT_EQ(h.highlightBackground, 0x10);
    EXPECT_EQ(h.highlightForeground, 15);
    EXPECT_EQ(h.heads.get(), 255);
    EXPECT_EQ(h.bytesPerSector.get(), 512);

    entry.source = kSourceLba;
    entry.lbaText = "";
    entry.sectorCount = 0;
    StoreEntry(s, entry);
    EXPECT_EQ(e.lba.get(), 0u);
    EXPECT_EQ(e.sectorCount.get(), 1);                    // a zero count stores 1
    entry.lbaText = "18446744073709551615";
    entry.sectorCount = 0x10005;                          // the low 16 bits
    StoreEntry(s, entry);
    EXPECT_EQ(e.lba.get(), 18446744073709551615ull);
    EXPECT_EQ(e.sectorCount.get(), 5);

    for (const auto& [seconds, ticks] : {std::pair{10u, 182}, {1u, 18}, {0u, 0}}) EXPECT_EQ(TicksFromSeconds(seconds), ticks);
    EXPECT_EQ(SecondsFromTicks(182), 10u);
    // What the controls show stores back unchanged.
    const HeaderControls shown = ShowHeaderControls(s);
    const LoaderHeader before = s.workingHeader;
    StoreHeader(s, ShowEntryControls(s, {Listed(4)}), shown, m.disk);
    EXPECT_EQ(std::memcmp(&before, &s.workingHeader, sizeof before), 0);
}

// A partition of another disk stores that disk with the entry, and the swap
// with it; the entry shows on its own disk's partition, not on the boot
// disk's partition of the same number.
TEST(ConfigStore, AnotherDisksLineStoresItsDiskAndSwap) {
    ConfigSession s;
    ResetConfig(s);
    s.selectedItem = 1;
    const std::vector<ListedPartition> partitions = {Listed(0), Listed(4), Listed(0, 1), Listed(4, 2)};
    struct Case {
        std::size_t line;
        bool swap;
        std::uint8_t flags;   // besides activate
    } cases[] = {
        {0, false, 0},
        {0, true, 0},   // no swap with the boot disk
        {2, false, 1 << kFlagDiskShift},
        {2, true, 1 << kFlagDiskShift | kFlagSwap},
        {3, true, 2 << kFlagDiskShift | kFlagSwap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EntryControls entry;
        entry.partitionNumber = partitions[c.line].record.number;
        entry.partitionDisk = partitions[c.line].disk;
        entry.activate = true;
        entry.swap = c.swap;
        StoreEntry(s, entry);
        EXPECT_EQ(s.image.entries[0].flags, kFlagActivate | c.flags);
        const EntryControls shown = ShowEntryControls(s, partitions);
        EXPECT_EQ(shown.partitionNumber, partitions[c.line].record.number);
        EXPECT_EQ(shown.partitionDisk, partitions[c.line].disk);
        EXPECT_EQ(shown.swap, c.swap && c.line >= 2);
    }
    // An entry whose partition the list lacks shows none and keeps its own
    // partition, disk and swap when the controls are stored back.
    s.image.entries[0].partitionNumber = 7;
    SetEntryDisk(s.image.entries[0], 3, true);
    const EntryControls unlisted = ShowEntryControls(s, partitions);
    EXPECT_EQ(unlisted.partitionNumber, -1);
    StoreEntry(s, unlisted);
    EXPECT_EQ(s.image.entries[0].partitionNumber, 7);
    EXPECT_EQ(EntryDisk(s.image.entries[0]), 3u);
    EXPECT_TRUE(EntrySwaps(s.image.entries[0]));
}

TEST(ConfigStore, AddAndDeleteAnOs) {
    test::MemoryDisk m(4096);
    Editor editor;
    editor.partitions = {Listed(0)};
    ReadConfigFromDisk(editor.session, {m.io, editor.partitions, editor.look});
    ConfigSession& s = editor.session;
    ASSERT_EQ(s.workingHeader.itemCount, 2);
    EXPECT_FALSE(DeleteOs(s));                               // one OS row is the least
    EntryControls typed = ShowEntryControls(s, editor.partitions);
    typed.source = kSourceLba;
    typed.lbaText = "4096";                                  // typed, not yet stored
    ASSERT_TRUE(AddOs(s, typed, editor.look, Language::English));
    EXPECT_EQ(s.image.entries[0].lba.get(), 4096u);         // kept, not lost
    EXPECT_EQ(s.workingHeader.itemCount, 3);
    EXPECT_EQ(s.selectedItem, 2u);
    EXPECT_EQ(s.image.entries[1].source, kSourcePbr);
    EXPECT_EQ(ItemText(s.image, 2), "* This is the new OS.");
    EXPECT_EQ(s.image.items[1].colours[0], 10);              // green cells
    while (AddOs(s, ShowEntryControls(s, editor.partitions), editor.look, Language::English)) {}
    EXPECT_EQ(s.workingHeader.itemCount, 9);
    s.selectedItem = 1;
    ASSERT_TRUE(DeleteOs(s));
    EXPECT_EQ(s.selectedItem, 1u);                           // the last row goes, the selection stays
    s.selectedItem = 7;
    ASSERT_TRUE(DeleteOs(s));
    EXPECT_EQ(s.workingHeader.itemCount, 7);
    EXPECT_EQ(s.selectedItem, 6u);                           // moves up from a row that is gone
}

// What the entry controls allow by source, and the Y range as rows are added.
TEST(ConfigStore, SourceDecidesTheUsableControlsAndRowsTheYRange) {
    struct Case {
        std::uint8_t source;
        bool bootType, fileName, lbaAndCount, forcePbr;
    };
    for (const Case c : {Case{kSourcePbr, false, false, false, true}, Case{kSourceFile, true, true, false, false},
                         Case{kSourceLba, true, false, true, false}, Case{7, true, false, true, false}}) {
        const SourceControls got = ControlsForSource(c.source);
        EXPECT_EQ(got.bootType, c.bootType) << int(c.source);
        EXPECT_EQ(got.fileName, c.fileName) << int(c.source);
        EXPECT_EQ(got.lbaAndCount, c.lbaAndCount) << int(c.source);
        EXPECT_EQ(got.forcePbrType, c.forcePbr) << int(c.source);
    }
    LoaderHeader h{};
    for (const auto& [count, text] : {std::pair{2, "(0-21):"}, std::pair{3, "(0-20):"}, std::pair{9, "(0-14):"},
                                      std::pair{40, "(0-14):"}}) {   // a count past 9 reads as 9
        h.itemCount = static_cast<std::uint8_t>(count);
        EXPECT_EQ(MenuYRangeText(h), text) << count;
    }
}

// An image of an older layout, as its version laid it out: sector 0 with the
// 25-byte header, entries with the file name at +0x10, rows and item records.
std::vector<std::uint8_t> OldImage(std::uint16_t version, std::uint8_t itemCount) {
    const ImageLayout layout = *LayoutForVersion(version);
    std::vector<std::uint8_t> bytes(0x4000, 0);
    std::memcpy(&bytes[2], kLoaderSignature, sizeof kLoaderSignature);
    bytes[0x13] = static_cast<std::uint8_t>(version >> 8);
    bytes[0x14] = static_cast<std::uint8_t>(version);
    std::uint8_t* header = &bytes[layout.headerOffset];
    PutLe16(header + 0, 512);                 // bytesPerSector
    PutLe64(header + 2, 1);                   // auxLba
    header[10] = itemCount;
    header[17] = 7;                           // menuX
    std::uint8_t* entry2 = &bytes[layout.entryTableOffset + layout.entryBytes];
    entry2[0] = 4;
    entry2[2] = kSourceFile;
    std::memcpy(entry2 + layout.entryFileNameOffset, "NTLDR", 6);
    bytes[layout.titleRowOffset] = 0xA5;                          // first glyph byte of the title
    bytes[layout.titleRowOffset + 2 * 512 + 0x1E0] = 0x0E;       // first colour of the footer
    std::memcpy(&bytes[layout.firstItemOffset + 512 + 0x1C0], "second", 7);
    return bytes;
}

TEST(ConfigStore, OlderLayoutsAreConvertedAndUnreadableOnesGiveDefaults) {
    test::MemoryDisk m(4096);
    test::SetEntry(m.memory.Sector(0), 0, 0x0C, 2048, 2048);
    for (std::uint16_t version : {0x0103, 0x0104, 0x0105, 0x0106, 0x0200}) {
        SCOPED_TRACE(version);
        test::TempFile file;
        file.Write(OldImage(version, 3));
        Editor editor;
        editor.Load(m.io, file.path());
        const ConfigSession& s = editor.session;
        EXPECT_TRUE(s.readFromDiskEnabled);
        EXPECT_EQ(s.loadedVersion, version);
        EXPECT_EQ(s.workingHeader.itemCount, 3);
        EXPECT_EQ(s.workingHeader.menuX, 7);
        EXPECT_EQ(s.workingHeader.heads.get(), 255);          // the older header has no geometry
        EXPECT_EQ(s.image.entries[1].partitionNumber, 4);
        EXPECT_STREQ(s.image.entries[1].fileName.data(), "NTLDR");
        EXPECT_EQ(s.image.entries[1].hideMask.get(), 0);
        EXPECT_EQ(s.image.title.glyphs[0].rows[0], 0xA5);
        EXPECT_EQ(s.image.footer.colours[0], 0x0E);
        EXPECT_EQ(ItemText(s.image, 2), "second");
        if (version < 0x0200) {
            EXPECT_EQ(std::memcmp(&s.image.digits, DigitGlyphsBlob().data(), 512), 0);
        }
    }
    // A one-row old menu, and versions that are installed but not readable, give the defaults.
    for (const auto& [version, enabled] : {std::pair{0x0103, true}, {0x0107, true}, {0x0202, true}, {0x0102, false}}) {
        SCOPED_TRACE(version);
        test::TempFile file;
        file.Write(OldImage(version == 0x0107 || version == 0x0202 || version == 0x0102 ? 0x0201 : version, 1));
        auto bytes = file.Read();
        bytes[0x13] = static_cast<std::uint8_t>(version >> 8);
        bytes[0x14] = static_cast<std::uint8_t>(version);
        file.Write(bytes);
        Editor editor;
        editor.partitions = {Listed(0)};
        editor.Load(m.io, file.path());
        EXPECT_EQ(editor.session.readFromDiskEnabled, enabled);
        EXPECT_EQ(editor.session.loadedVersion, 0);
        EXPECT_EQ(editor.session.workingHeader.itemCount, 2);
        EXPECT_EQ(ItemText(editor.session.image, 1), "* This is OS 1.");
    }
}

TEST(ConfigStore, ShortFilesReadZerosAndItemCountsAreClamped) {
    test::MemoryDisk m(64);
    Editor editor;
    test::TempFile full, shortFile;
    std::vector<std::uint8_t> image = OldImage(0x0200, 12);
    std::memset(&image[0x2800], 0x77, 0x1000);             // item records 1..8 full of 0x77
    full.Write(image);
    editor.Load(m.io, full.path());
    EXPECT_EQ(editor.session.workingHeader.itemCount, 9);  // 12 clamped
    EXPECT_EQ(editor.session.image.items[7].glyphs[0].rows[0], 0x77);
    image.resize(0x2900);                                  // ends inside item 1
    image[0x023] = 9;
    shortFile.Write(image);
    editor.Load(m.io, shortFile.path());
    EXPECT_EQ(editor.session.image.items[0].glyphs[0].rows[0], 0x77);
    EXPECT_EQ(editor.session.image.items[1].glyphs[0].rows[0], 0);   // not the earlier file's bytes
}

// A disk with a partition at 2048 and the conventional MBR in sector 0.
void PrepareDisk(test::MemoryDisk& m) {
    std::memcpy(m.memory.Sector(0), ConventionalMbrBlob().data(), kMbrCodeLength);
    test::SetEntry(m.memory.Sector(0), 0, 0x0C, 2048, 1000, 0x80);
}

TEST(ConfigStore, ADiskWithANewerLoaderShowsDefaultsAndIsReconfigured) {
    test::MemoryDisk m(4096);
    PrepareDisk(m);
    std::vector<std::uint8_t> newer = OldImage(0x0201, 3);
    newer[0x14] = 2;                                        // version 0.2.2: installed, settings unknown
    std::memcpy(m.memory.Sector(0), newer.data(), 0x1B8);
    Editor editor;
    editor.Read(m.io);
    EXPECT_TRUE(editor.session.readFromDiskEnabled);
    EXPECT_EQ(editor.session.loadedVersion, 0);
    EXPECT_EQ(ItemText(editor.session.image, 1), "* This is OS 1.");
    ASSERT_TRUE(editor.Write(m.io));
    EXPECT_EQ(m.reporter.information.back(), "TOLVIN successfully configged!");
}

TEST(ConfigStore, AnInstallInterruptedAtAnyWriteLeavesTheOldOrTheNewSectorZero) {
    for (std::uint64_t auxLba : {1ull, 100ull}) {
        for (bool shortWrites : {false, true}) {
            for (unsigned k = 1; k <= 2; ++k) {
                SCOPED_TRACE(testing::Message() << "auxLba " << auxLba << " write " << k << " short " << shortWrites);
                test::MemoryDisk m(4096);
                PrepareDisk(m);
                const std::vector<std::uint8_t> before(m.memory.Sector(0), m.memory.Sector(0) + 512);
                Editor editor;
                editor.Read(m.io);
                HeaderControls header = ShowHeaderControls(editor.session);
                header.auxLbaText = std::to_string(auxLba);
                m.faults.failNthWrite = k;
                m.faults.shortTransfers = shortWrites;
                EXPECT_FALSE(WriteConfigToDisk(editor.session, m.io, ShowEntryControls(editor.session, editor.partitions), header));
                EXPECT_FALSE(m.reporter.errors.empty());
                EXPECT_TRUE(m.reporter.information.empty());
                const std::uint8_t* sector0 = m.memory.Sector(0);
                const bool old = std::equal(before.begin(), before.end(), sector0);
                EXPECT_TRUE(old || DetectLoaderVersion(sector0) == 0x0201);
                if (!old) {   // a new sector 0 only ever stands in front of its whole auxiliary part
                    const std::size_t rest = ImageLength(editor.session.image.sector0.header.itemCount) - 512;
                    EXPECT_EQ(std::memcmp(m.memory.Sector(auxLba), editor.session.image.bytes() + 512, rest), 0);
                }
                EXPECT_TRUE(std::equal(before.begin() + 0x1B8, before.end(), sector0 + 0x1B8));   // the table
            }
        }
    }
}

TEST(ConfigStore, NothingIsWrittenWhenSectorZeroCannotBeReadAgain) {
    test::MemoryDisk m(4096);
    PrepareDisk(m);
    Editor editor;
    editor.Read(m.io);
    const unsigned writes = m.memory.writes;
    m.faults.failNthRead = m.faults.readsSeen + 2;   // the install's own read of sector 0
    EXPECT_FALSE(editor.Write(m.io));
    EXPECT_EQ(m.memory.writes, writes);
    EXPECT_EQ(m.reporter.errors.size(), 1u);
}

TEST(ConfigStore, PlacementsThatWouldHarmTheDiskAreRefused) {
    const struct {
        const char* name;
        std::uint32_t bytesPerSector;
        std::uint64_t sectors;
        const char* auxLba;
        unsigned itemCount;
        const char* message;
    } cases[] = {
        {"sectors of 8192 bytes", 8192, 4096, "1", 2, "8192 bytes long"},
        {"sectors of 1536 bytes", 1536, 4096, "1", 2, "1536 bytes long"},
        {"auxLba 0", 512, 4096, "0", 2, "cannot start at LBA 0"},
        {"run into the partition", 512, 4096, "2040", 2, "LBA 2040..2059 would overwrite"},
        {"auxLba 1 reaching the partition", 512, 4096, "1", 9, nullptr},   // 27 sectors from LBA 1: room enough
        {"read window ending at the last sector", 512, 3070, "3040", 2, nullptr},
        {"read window one sector past the end", 512, 3069, "3040", 2, "LBA 3040..3069, which runs past the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryDisk m(c.sectors, c.bytesPerSector);
        PrepareDisk(m);
        if (c.bytesPerSector == 512) test::SetEntry(m.memory.Sector(0), 0, 0x0C, 2048, 900, 0x80);
        Editor editor;
        editor.partitions = {Listed(0)};
        ReadConfigFromDisk(editor.session, {m.io, editor.partitions, editor.look});
        editor.session.workingHeader.itemCount = static_cast<std::uint8_t>(c.itemCount);
        HeaderControls header = ShowHeaderControls(editor.session);
        header.auxLbaText = c.auxLba;
        const unsigned writes = m.memory.writes;
        const bool installed =
            WriteConfigToDisk(editor.session, m.io, ShowEntryControls(editor.session, editor.partitions), header);
        if (!c.message) {
            EXPECT_TRUE(installed);
            continue;
        }
        EXPECT_FALSE(installed);
        EXPECT_EQ(m.memory.writes, writes);
        ASSERT_FALSE(m.reporter.errors.empty());
        EXPECT_NE(m.reporter.errors.back().find(c.message), std::string::npos) << m.reporter.errors.back();
    }
}

TEST(ConfigStore, ADamagedChainsPartitionsAndRecordsOutsideTheExtendedPartitionAreKeptClear) {
    // The extended partition spans 2048..2147; its chain's second EBR lies
    // at 3000, outside it, and describes a logical partition at 3100..3199.
    for (const auto& [auxLba, refused] : {std::pair{"2990", true}, {"3090", true}, {"3300", false}}) {
        SCOPED_TRACE(auxLba);
        test::MemoryDisk m(4096);
        test::SetEntry(m.memory.Sector(0), 0, 0x05, 2048, 100);
        test::SetEbr(m, 2048, 0x83, 10, 50, 952);    // next EBR at 2048 + 952 = 3000
        test::SetEbr(m, 3000, 0x83, 100, 100, 0);
        Editor editor;
        editor.partitions = {Listed(4)};
        ReadConfigFromDisk(editor.session, {m.io, editor.partitions, editor.look});
        HeaderControls header = ShowHeaderControls(editor.session);
        header.auxLbaText = auxLba;
        EXPECT_EQ(WriteConfigToDisk(editor.session, m.io, ShowEntryControls(editor.session, editor.partitions), header),
                  !refused);
    }
}

}  // namespace
}  // namespace tolvin
