#include "partitions/volume_label.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/le_bytes.h"
#include "tests/support/test_disk.h"

namespace tolvin {
namespace {

using test::MemoryDisk;

constexpr std::uint32_t kStart = 16;

void Text(std::uint8_t* at, const char* text) { std::memcpy(at, text, std::strlen(text)); }

// --- FAT ---------------------------------------------------------------------

// A FAT16 boot sector: 1 reserved sector, 2 FATs of 4 sectors, 32 root
// entries (two 512-byte sectors), so the root directory is sectors 9 and 10.
void Fat16Boot(std::uint8_t* s, const char* label) {
    s[0] = 0xEB;
    Text(s + 3, "MKFS.FAT");
    s[13] = 4;
    PutLe16(s + 14, 1);
    s[16] = 2;
    PutLe16(s + 17, 32);
    PutLe16(s + 19, 20000);
    PutLe16(s + 22, 4);
    Text(s + 43, label);
    Text(s + 54, "FAT16   ");
}

void DirEntry(std::uint8_t* sector, std::size_t index, const char* name, std::uint8_t attributes) {
    std::uint8_t* e = sector + index * 32;
    std::memset(e, ' ', 11);
    std::memcpy(e, name, std::min<std::size_t>(std::strlen(name), 11));
    e[11] = attributes;
}

std::string Fat16Label(MemoryDisk& m) {
    VolumeContext volume;
    volume.startLba = kStart;
    if (!ReadFatParams(m.io, volume)) return "(not FAT)";
    return ReadFatLabel(m.io, volume);
}

TEST(FatLabel, RootDirectoryEntriesAndTheBootSectorField) {
    struct Case {
        const char* what;
        void (*fill)(std::uint8_t* root0, std::uint8_t* root1);
        const char* bootLabel;
        const char* label;
    };
    const Case cases[] = {
        {"a deleted label entry, then a live one",
         [](auto* r, auto*) {
             DirEntry(r, 0, "\xE5OLD", 0x08);
             DirEntry(r, 1, "LIVE", 0x08);
         },
         "BOOTLABEL  ", "LIVE"},
        {"a long-name entry is never the label",
         [](auto* r, auto*) {
             DirEntry(r, 0, "ALONGNAME", 0x0F);
             DirEntry(r, 1, "README  TXT", 0x20);
             DirEntry(r, 2, "REAL", 0x08 | 0x20);
         },
         "BOOTLABEL  ", "REAL"},
        {"DATA and seven blanks", [](auto* r, auto*) { DirEntry(r, 0, "DATA", 0x08); }, "NO NAME    ", "DATA"},
        {"the end marker first: the boot sector's field", [](auto*, auto*) {}, "BOOT LABEL ", "BOOT LABEL"},
        {"the end marker first, a field of blanks: no label", [](auto*, auto*) {}, "           ", ""},
        {"the label in the second root sector",
         [](auto* r0, auto* r1) {
             for (std::size_t i = 0; i < 16; ++i) DirEntry(r0, i, "FILE    BIN", 0x20);
             DirEntry(r1, 0, "SECOND", 0x08);
         },
         "BOOTLABEL  ", "SECOND"},
        {"no end marker and no label: the boot sector's field",
         [](auto* r0, auto* r1) {
             for (std::size_t i = 0; i < 16; ++i) DirEntry(r0, i, "FILE    BIN", 0x20);
             for (std::size_t i = 0; i < 16; ++i) DirEntry(r1, i, "FILE    BIN", 0x20);
         },
         "BOOTLABEL  ", "BOOTLABEL"},
        {"an entry after the end marker is not looked at",
         [](auto* r, auto*) { DirEntry(r, 1, "LATE", 0x08); }, "BOOTLABEL  ", "BOOTLABEL"},
        {"a first byte of 0x05 stands for 0xE5",
         [](auto* r, auto*) { DirEntry(r, 0, "\x05" "ETIQUETA", 0x08); }, "BOOTLABEL  ", "\xE5" "ETIQUETA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(64);
        Fat16Boot(m.memory.Sector(kStart), c.bootLabel);
        c.fill(m.memory.Sector(kStart + 9), m.memory.Sector(kStart + 10));
        EXPECT_EQ(Fat16Label(m), c.label);
        EXPECT_TRUE(m.reporter.errors.empty());
    }
}

TEST(FatLabel, AFailedRootDirectoryReadFallsBackOnTheBootSector) {
    MemoryDisk m(64);
    Fat16Boot(m.memory.Sector(kStart), "FALLBACK   ");
    DirEntry(m.memory.Sector(kStart + 9), 0, "ROOTLABEL", 0x08);
    m.faults.failReadsAt = {kStart + 9};
    EXPECT_EQ(Fat16Label(m), "FALLBACK");
    EXPECT_EQ(m.reporter.errors.size(), 1u);
}

TEST(FatLabel, Fat32With4096ByteSectorsScans128EntriesPerSector) {
    MemoryDisk m(64, 4096);
    std::uint8_t* s = m.memory.Sector(kStart);
    s[0] = 0xEB;
    Text(s + 3, "MKFS.FAT");
    s[13] = 1;
    PutLe16(s + 14, 4);
    s[16] = 2;
    PutLe32(s + 32, 10000);
    PutLe32(s + 36, 3);
    PutLe32(s + 44, 2);
    Text(s + 71, "BOOTLABEL  ");
    Text(s + 82, "FAT32   ");
    // Root cluster 2 is the first data sector: 4 + 2 x 3 = 10.
    std::uint8_t* root = m.memory.Sector(kStart + 10);
    for (std::size_t i = 0; i < 127; ++i) DirEntry(root, i, "FILE    BIN", 0x20);
    DirEntry(root, 127, "LAST ENTRY", 0x08);
    DirEntry(m.memory.Sector(kStart + 11), 0, "WRONG", 0x08);

    VolumeContext volume;
    volume.startLba = kStart;
    ASSERT_TRUE(ReadFatParams(m.io, volume));
    EXPECT_EQ(volume.kind, kFsFat32);
    EXPECT_EQ(RootDirFirstSector(volume, 4096), 10u);
    EXPECT_EQ(ReadFatLabel(m.io, volume), "LAST ENTRY");
}

// A FAT32 root without an end marker, behind a FAT-size field that claims
// most of the disk: 2 MiB of root directory are read, a cluster per request,
// and nothing beyond them.
TEST(FatLabel, TheRootScanEndsAfterTwoMiBReadAClusterAtATime) {
    constexpr std::uint32_t kRootSectors = (2u << 20) / 512;
    constexpr std::uint32_t kDiskSectors = 2 * kRootSectors + 64;
    struct Case {
        const char* what;
        std::uint32_t entrySector;   // of the label entry, relative to the root's first sector
        const char* entryLabel;
        const char* label;
    };
    const Case cases[] = {
        {"a label entry in the last sector of the 2 MiB", kRootSectors - 1, "INSIDE", "INSIDE"},
        {"a label entry just beyond them", kRootSectors, "BEYOND", "BOOTLABEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk m(kDiskSectors);
        std::uint8_t* s = m.memory.Sector(kStart);
        s[0] = 0xEB;
        Text(s + 3, "MKFS.FAT");
        s[13] = 8;                       // 4 KiB clusters
        PutLe16(s + 14, 4);              // the root cluster follows the reserved sectors: no FAT copies
        s[16] = 0;
        PutLe32(s + 36, 0x7FFFFFFF);
        PutLe32(s + 44, 2);
        Text(s + 71, "BOOTLABEL  ");
        Text(s + 82, "FAT32   ");
        const std::uint32_t root = kStart + 4;
        for (std::uint32_t sector = root; sector < kDiskSectors; ++sector)
            for (std::size_t i = 0; i < 16; ++i) DirEntry(m.memory.Sector(sector), i, "FILE    BIN", 0x20);
        DirEntry(m.memory.Sector(root + c.entrySector), 15, c.entryLabel, 0x08);

        VolumeContext volume;
        volume.startLba = kStart;
        ASSERT_TRUE(ReadFatParams(m.io, volume));
        m.memory.reads = 0;
        EXPECT_EQ(ReadFatLabel(m.io, volume), c.label);
        EXPECT_TRUE(m.reporter.errors.empty());
        if (c.entrySector == kRootSectors) {
            EXPECT_EQ(m.memory.reads, kRootSectors / 8);
        }
    }
}

TEST(FatParams, RegionArithmetic) {
    VolumeContext fat16;
    fat16.kind = kFsFat16;
    fat16.sectorsPerCluster = 4;
    fat16.reservedSectors = 1;
    fat16.fatCount = 2;
    fat16.fatSize = 4;
    fat16.rootEntries = 512;
    EXPECT_EQ(RootDirSectorCount(fat16, 512), 32u);
    EXPECT_EQ(RootDirSectorCount(fat16, 4096), 4u);
    EXPECT_EQ(RootDirFirstSector(fat16, 512), 9u);
    EXPECT_EQ(FirstDataSector(fat16, 512), 41u);
    EXPECT_EQ(ClusterFirstSector(fat16, 512, 5), 53u);

    VolumeContext fat32 = fat16;
    fat32.kind = kFsFat32;
    fat32.rootEntries = 0;
    fat32.fatSize = 1000;
    fat32.rootCluster = 3;
    EXPECT_EQ(RootDirSectorCount(fat32, 512), 0u);
    EXPECT_EQ(FirstDataSector(fat32, 512), 2001u);
    EXPECT_EQ(RootDirFirstSector(fat32, 512), 2005u);
}

TEST(FatParams, OnlyFatSectorsCount) {
    MemoryDisk m(64);
    std::uint8_t* s = m.memory.Sector(kStart);
    s[0] = 0xEB;
    Text(s + 3, "NTFS    ");
    VolumeContext volume;
    volume.startLba = kStart;
    volume.reservedSectors = 77;
    EXPECT_FALSE(ReadFatParams(m.io, volume));
    EXPECT_EQ(volume.reservedSectors, 77u);
    EXPECT_EQ(volume.kind, 0u);
}

// --- NTFS --------------------------------------------------------------------

struct NtfsLayout {
    std::uint8_t sectorsPerCluster = 1;
    std::uint8_t recordSizeByte = 0xF6;   // 1024-byte records
    std::uint64_t mftCluster = 4;
};

void NtfsBoot(std::uint8_t* s, const NtfsLayout& layout) {
    s[0] = 0xEB;
    Text(s + 3, "NTFS    ");
    s[13] = layout.sectorsPerCluster;
    PutLe64(s + 48, layout.mftCluster);
    s[64] = layout.recordSizeByte;
}

// An MFT record holding a standard-information attribute and a volume-name
// attribute, protected by its update sequence as NTFS stores it.
struct RecordOptions {
    std::u16string name;
    std::uint32_t valueLengthOverride = 0xFFFFFFFF;
    bool zeroLengthFirstAttribute = false;
    bool tornSecondStride = false;
    std::size_t padBeforeName = 0;   // bytes of an extra attribute before the name
};

std::vector<std::uint8_t> MftRecord(std::size_t recordBytes, const RecordOptions& o) {
    std::vector<std::uint8_t> r(recordBytes, 0);
    Text(r.data(), "FILE");
    const std::size_t strides = recordBytes / 512;
    PutLe16(&r[4], 48);                                     // update sequence array at 48
    PutLe16(&r[6], static_cast<std::uint16_t>(strides + 1));
    std::size_t off = (48 + 2 * (strides + 1) + 7) & ~std::size_t{7};   // first attribute: 56 for 1024 bytes
    PutLe16(&r[20], static_cast<std::uint16_t>(off));
    PutLe32(&r[off], 0x10);
    PutLe32(&r[off + 4], o.zeroLengthFirstAttribute ? 0 : static_cast<std::uint32_t>(72 + o.padBeforeName));
    off += 72 + o.padBeforeName;
    const std::uint32_t valueBytes = static_cast<std::uint32_t>(o.name.size() * 2);
    PutLe32(&r[off], 0x60);
    PutLe32(&r[off + 4], (24 + valueBytes + 7) & ~7u);
    PutLe32(&r[off + 16], o.valueLengthOverride != 0xFFFFFFFF ? o.valueLengthOverride : valueBytes);
    for (std::size_t i = 0; i < o.name.size(); ++i) PutLe16(&r[off + 24 + 2 * i], o.name[i]);
    off += (24 + valueBytes + 7) & ~7u;
    PutLe32(&r[off], 0xFFFFFFFF);
    // Protect: the last word of each 512-byte stride moves to the array and
    // the sequence number takes its place.
    const std::uint16_t sequence = 0x0007;
    PutLe16(&r[48], sequence);
    for (std::size_t i = 1; i <= strides; ++i) {
        std::uint8_t* last = &r[i * 512 - 2];
        PutLe16(&r[48 + 2 * i], GetLe16(last));
        PutLe16(last, sequence);
    }
    if (o.tornSecondStride) PutLe16(&r[1022], 0x0006);
    return r;
}

struct NtfsDisk {
    explicit NtfsDisk(const NtfsLayout& layout, const RecordOptions& options, std::uint32_t bytesPerSector = 512)
        : m(256, bytesPerSector) {
        NtfsBoot(m.memory.Sector(kStart), layout);
        volume.startLba = kStart;
        recordSectors = ReadNtfsParams(m.io, volume);
        if (recordSectors == 0 || volume.mftRecordBytes > 16384) return;
        const auto record = MftRecord(volume.mftRecordBytes, options);
        const std::size_t at = (kStart + volume.mftStart) * bytesPerSector + 3 * record.size();
        std::copy(record.begin(), record.end(), m.memory.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    MemoryDisk m;
    VolumeContext volume;
    std::uint32_t recordSectors = 0;
};

TEST(NtfsParams, RecordSizes) {
    struct Case {
        std::uint8_t sectorsPerCluster, sizeByte;
        std::uint32_t bytesPerSector, recordSectors;
        std::uint64_t mftStart;
    };
    const Case cases[] = {
        {1, 0xF6, 512, 2, 4},     // 1024-byte records: record 3 lies 6 sectors after the MFT start
        {8, 0x01, 512, 8, 32},    // one cluster of 8 sectors
        {1, 0xF6, 4096, 1, 4},    // a record smaller than a sector
        {1, 0x81, 512, 0, 0},     // 2^127 bytes: refused
        {1, 0x00, 512, 0, 0},     // no record size
    };
    for (const Case& c : cases) {
        NtfsDisk d({c.sectorsPerCluster, c.sizeByte, 4}, {u"X"}, c.bytesPerSector);
        EXPECT_EQ(d.recordSectors, c.recordSectors) << int(c.sizeByte);
        if (c.recordSectors) {
            EXPECT_EQ(d.volume.mftStart, c.mftStart);
        }
    }
}

TEST(NtfsVolumeName, ReadsRecordThree) {
    for (const auto& layout : {NtfsLayout{1, 0xF6, 4}, NtfsLayout{8, 0x01, 2}}) {
        NtfsDisk d(layout, {u"DATA"});
        ASSERT_NE(d.recordSectors, 0u);
        std::string label = "untouched";
        EXPECT_TRUE(ReadNtfsVolumeName(d.m.io, d.volume, label));
        EXPECT_EQ(label, "DATA");
    }
}

TEST(NtfsVolumeName, FixupsRestoreANameThatCrossesTheSectorEnd) {
    // The name's value starts at 56 + 72 + 216 + 24 = 368; its 72nd character
    // sits on bytes 510-511, where the record stores the sequence number.
    std::u16string name;
    for (int i = 0; i < 80; ++i) name += static_cast<char16_t>(u'A' + i % 26);
    name[71] = u'€';
    RecordOptions options{name};
    options.padBeforeName = 216;
    NtfsDisk d({1, 0xF6, 4}, options);
    std::string label;
    ASSERT_TRUE(ReadNtfsVolumeName(d.m.io, d.volume, label));
    EXPECT_EQ(label, Utf16ToUtf8(name, kMaxLabelBytes));
    EXPECT_NE(label.find("\xE2\x82\xAC"), std::string::npos);
}

TEST(NtfsVolumeName, DamagedOrImplausibleRecordsGiveNoName) {
    struct Case {
        const char* what;
        RecordOptions options;
    };
    RecordOptions torn{u"DATA"};
    torn.tornSecondStride = true;
    RecordOptions zeroLength{u"DATA"};
    zeroLength.zeroLengthFirstAttribute = true;
    RecordOptions tooLong{u"DATA"};
    tooLong.valueLengthOverride = 258;
    RecordOptions pastRecord{u"DATA"};
    pastRecord.valueLengthOverride = 200;
    pastRecord.padBeforeName = 700;
    const Case cases[] = {
        {"a torn record", torn},
        {"an attribute of length 0", zeroLength},
        {"a value over 256 bytes", tooLong},
        {"a value that runs past the record", pastRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NtfsDisk d({1, 0xF6, 4}, c.options);
        std::string label = "untouched";
        EXPECT_FALSE(ReadNtfsVolumeName(d.m.io, d.volume, label));
        EXPECT_EQ(label, "untouched");
    }
}

TEST(NtfsVolumeName, AnEmptyNameIsAnEmptyLabel) {
    NtfsDisk d({1, 0xF6, 4}, {u""});
    std::string label = "untouched";
    EXPECT_TRUE(ReadNtfsVolumeName(d.m.io, d.volume, label));
    EXPECT_EQ(label, "");
}

TEST(NtfsVolumeName, RecordsLargerThanTheScratchBufferAreNotRead) {
    NtfsDisk d({1, 0xF1, 4}, {u"DATA"});   // 2^15-byte records
    ASSERT_EQ(d.recordSectors, 64u);
    std::string label;
    EXPECT_FALSE(ReadNtfsVolumeName(d.m.io, d.volume, label));
    EXPECT_TRUE(d.m.reporter.errors.empty());
}

TEST(NtfsVolumeName, AnUnreadableRecordGivesNoName) {
    NtfsDisk d({1, 0xF6, 4}, {u"DATA"});
    d.m.faults.failReadsAt = {kStart + 4 + 6};
    std::string label = "untouched";
    EXPECT_FALSE(ReadNtfsVolumeName(d.m.io, d.volume, label));
    EXPECT_EQ(label, "untouched");
    EXPECT_EQ(d.m.reporter.errors.size(), 1u);
}

TEST(NtfsParams, APartitionNamedNtfsOnlyByItsTypeHasNoParameters) {
    MemoryDisk m(64);
    VolumeContext volume;
    volume.startLba = kStart;
    EXPECT_EQ(ReadNtfsParams(m.io, volume), 0u);
    EXPECT_TRUE(m.reporter.errors.empty());
}

TEST(LabelText, Utf8KeepsWholeCharactersWithinTheLimit) {
    EXPECT_EQ(Utf16ToUtf8(u"Données €", 127), "Donn\xC3\xA9" "es \xE2\x82\xAC");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F4BE", 127), "\xF0\x9F\x92\xBE");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)), 127), "\xEF\xBF\xBD");
    const std::string cut = Utf16ToUtf8(std::u16string(50, u'€'), kMaxLabelBytes);
    EXPECT_EQ(cut.size(), 126u);   // 42 whole characters of 3 bytes
}

}  // namespace
}  // namespace tolvin
