// The loader image: the one byte layout that the configurator writes and the
// boot-time loader runs from. Every record here is made of bytes and LeUint
// fields only, so its offsets are exactly the on-disk offsets; the asserts
// below pin each of them.
//
//   0x0000  sector 0: jump, signature, version, LoaderHeader, first-stage code, mbrTail
//   0x0200  auxiliary boot code (14 sectors); its last 16 bytes are signatureCopy
//   0x1E00  entry table: BootEntry 1..10 (48 bytes each), then imageSeal and 28 spare bytes
//   0x2000  title GlyphRow
//   0x2200  separator GlyphRow (item borders and the next-device row)
//   0x2400  footer GlyphRow
//   0x2600  DigitGlyphs (countdown digits)
//   0x2800  MenuItemRecord 1..8
//   0x3800  four sectors past the stored image (read at boot, never used)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/le_bytes.h"
#include "common/mbr_layout.h"

namespace tolvin {

inline constexpr std::size_t kImageSectorBytes = 512;      // the layout is counted in 512-byte sectors
inline constexpr std::size_t kImageBufferBytes = 0x4000;   // the configurator's image buffer (16 KiB)
inline constexpr std::size_t kLoaderCodeBytes = 0x1E00;    // sector 0 and the boot code, from the loader blob
inline constexpr std::size_t kDigitGlyphsBytes = 512;
inline constexpr std::size_t kMinItemCount = 2;
inline constexpr std::size_t kMaxItemCount = 9;
inline constexpr std::size_t kMaxOsEntries = kMaxItemCount - 1;   // 8 menu entries
inline constexpr std::size_t kEntryTableSlots = 10;
inline constexpr std::size_t kFileNameMaxChars = 29;

inline constexpr char kLoaderSignature[] = "TOLVIN by Kavro";   // 15 characters and a NUL

// The 29 settings bytes at image offset 0x015.
struct LoaderHeader {
    Le16 heads;
    Le16 sectorsPerTrack;
    Le16 bytesPerSector;
    Le64 auxLba;
    std::uint8_t itemCount;
    std::uint8_t highlightMode;
    std::uint8_t highlightBackground;
    std::uint8_t highlightForeground;
    std::uint8_t autoBoot;
    Le16 timeoutTicks;
    std::uint8_t menuX;
    std::uint8_t menuY;
    std::uint8_t hideMenu;
    std::uint8_t hotkeySelectsOnly;
    Le16 sectorsPerRead;
    std::uint8_t defaultEntry;
    std::uint8_t lastSelected;
};
static_assert(sizeof(LoaderHeader) == 29);
static_assert(offsetof(LoaderHeader, heads) == 0);
static_assert(offsetof(LoaderHeader, sectorsPerTrack) == 2);
static_assert(offsetof(LoaderHeader, bytesPerSector) == 4);
static_assert(offsetof(LoaderHeader, auxLba) == 6);
static_assert(offsetof(LoaderHeader, itemCount) == 14);
static_assert(offsetof(LoaderHeader, highlightMode) == 15);
static_assert(offsetof(LoaderHeader, highlightBackground) == 16);
static_assert(offsetof(LoaderHeader, highlightForeground) == 17);
static_assert(offsetof(LoaderHeader, autoBoot) == 18);
static_assert(offsetof(LoaderHeader, timeoutTicks) == 19);
static_assert(offsetof(LoaderHeader, menuX) == 21);
static_assert(offsetof(LoaderHeader, menuY) == 22);
static_assert(offsetof(LoaderHeader, hideMenu) == 23);
static_assert(offsetof(LoaderHeader, hotkeySelectsOnly) == 24);
static_assert(offsetof(LoaderHeader, sectorsPerRead) == 25);
static_assert(offsetof(LoaderHeader, defaultEntry) == 27);
static_assert(offsetof(LoaderHeader, lastSelected) == 28);

enum HighlightMode : std::uint8_t { kHighlightBlink = 0, kHighlightBackground = 1, kHighlightForeground = 2,
                                    kHighlightBoth = 3, kHighlightNone = 4 };
inline constexpr std::uint8_t kDefaultEntryLastSelected = 255;

// The highlight colours as the header stores them: the background's colour
// (0..7) in the high nibble of its byte, the foreground's (0..15) as it is. A
// colour left unset (-1) is DarkBlue on the background, White in front.
inline unsigned HighlightBackgroundColour(std::uint8_t stored) { return stored >> 4; }
inline std::uint8_t StoredHighlightBackground(int colour) { return static_cast<std::uint8_t>(16 * (colour >= 0 ? colour : 1)); }
inline std::uint8_t StoredHighlightForeground(int colour) { return static_cast<std::uint8_t>(colour >= 0 ? colour : 15); }
// The colour a new menu item is drawn in: Green, the palette's pure green.
inline constexpr std::uint8_t kDefaultItemColour = 10;

// The four partition table entries and the signature words that sector 0 keeps
// from the target disk's own sector 0.
struct MbrTail {
    Le32 diskSignature;
    std::array<std::uint8_t, 2> reserved;
    std::array<PartitionEntry, 4> partitions;
    std::array<std::uint8_t, 2> bootSignature;
};
static_assert(sizeof(MbrTail) == 72);

struct LoaderBootSector {
    std::array<std::uint8_t, 2> jump;            // EB 30
    std::array<char, 16> signature;              // "TOLVIN by Kavro" NUL
    std::array<std::uint8_t, 3> versionBytes;    // major, minor, patch
    LoaderHeader header;
    std::array<std::uint8_t, 390> code;          // first-stage code
    MbrTail mbrTail;
};
static_assert(sizeof(LoaderBootSector) == 512);
static_assert(offsetof(LoaderBootSector, signature) == 0x002);
static_assert(offsetof(LoaderBootSector, versionBytes) == 0x012);
static_assert(offsetof(LoaderBootSector, header) == 0x015);
static_assert(offsetof(LoaderBootSector, code) == 0x032);
static_assert(offsetof(LoaderBootSector, mbrTail) == 0x1B8);
static_assert(offsetof(LoaderBootSector, mbrTail) + offsetof(MbrTail, partitions) == kMbrTableOffset);

enum BootSource : std::uint8_t { kSourcePbr = 0, kSourceFile = 1, kSourceLba = 2 };
enum BootType : std::uint8_t { kBootPbr = 0, kBootMbr = 1, kBootGrldr = 2, kBootNtldr = 3, kBootSyslinux = 4,
                               kBootPlop = 5, kBootGeneral = 6 };
enum BootEntryFlags : std::uint8_t { kFlagActivate = 0x01, kFlagHide = 0x02, kFlagSwap = 0x20 };
// Bits 2..4 of flags: the BIOS disk the entry boots from, 0 for the disk the
// loader started from (drive 0x80), n for drive 0x80 + n. kFlagSwap: that disk
// and drive 0x80 trade numbers for the booted system (never with disk 0).
inline constexpr std::uint8_t kFlagDiskMask = 0x1C;
inline constexpr unsigned kFlagDiskShift = 2;
inline constexpr unsigned kMaxEntryDisk = 7;
inline constexpr std::uint8_t kNoPartition = 0xFF;

struct BootEntry {
    std::uint8_t partitionNumber;
    std::uint8_t flags;
    std::uint8_t source;
    std::uint8_t bootType;
    Le16 hotkey;
    Le16 sectorCount;
    Le64 lba;
    Le16 hideMask;
    std::array<char, 30> fileName;
};
static_assert(sizeof(BootEntry) == 48);
static_assert(offsetof(BootEntry, hotkey) == 0x04);
static_assert(offsetof(BootEntry, sectorCount) == 0x06);
static_assert(offsetof(BootEntry, lba) == 0x08);
static_assert(offsetof(BootEntry, hideMask) == 0x10);
static_assert(offsetof(BootEntry, fileName) == 0x12);

// The entry's disk (0 = the boot disk) and swap flag.
inline unsigned EntryDisk(const BootEntry& e) { return (e.flags & kFlagDiskMask) >> kFlagDiskShift; }
inline bool EntrySwaps(const BootEntry& e) { return (e.flags & kFlagSwap) != 0 && EntryDisk(e) != 0; }
// Stores disk (0..7) and swap into flags; swap is kept only for a disk other than 0.
void SetEntryDisk(BootEntry& e, unsigned disk, bool swap);
// A partition number of the MBR's own four slots: the only partitions an
// entry can make active.
inline bool IsPrimaryPartition(std::uint8_t partitionNumber) { return partitionNumber < 4; }
// The entry of menu row `row` (1-based) as a new configuration makes it: it
// boots the boot sector of partitionNumber (kNoPartition: none), which it
// makes active when that is a primary partition; its hotkey is the digit of
// its row, its sector count 1.
BootEntry DefaultEntry(unsigned row, std::uint8_t partitionNumber);

struct GlyphCell {
    std::array<std::uint8_t, 16> rows;   // row 0 at the top; bit 7 is the leftmost pixel
};
static_assert(sizeof(GlyphCell) == 16);

inline constexpr std::size_t kRowCells = 25;    // title, separator and footer rows
inline constexpr std::size_t kItemCells = 23;   // one menu item, between the borders

struct GlyphRow {
    std::array<GlyphCell, kRowCells> glyphs;
    std::array<std::uint8_t, 0x50> reserved1;
    std::array<std::uint8_t, kRowCells> colours;
    std::array<std::uint8_t, 7> reserved2;
};
static_assert(sizeof(GlyphRow) == 512);
static_assert(offsetof(GlyphRow, colours) == 0x1E0);

struct MenuItemRecord {
    std::array<GlyphCell, kItemCells> glyphs;
    std::array<std::uint8_t, 0x50> reserved;
    std::array<char, 32> text;
    std::array<std::uint8_t, 32> colours;   // first 23 belong to the cells
};
static_assert(sizeof(MenuItemRecord) == 512);
static_assert(offsetof(MenuItemRecord, reserved) == 0x170);
static_assert(offsetof(MenuItemRecord, text) == 0x1C0);
static_assert(offsetof(MenuItemRecord, colours) == 0x1E0);

struct DigitGlyphs {
    std::array<GlyphCell, 10> glyphs;   // digit d at d x 16
    std::array<std::uint8_t, 0x140> reserved;
    std::array<std::uint8_t, 32> colours;   // colours[0] is the attribute of every countdown digit
};
static_assert(sizeof(DigitGlyphs) == 512);
static_assert(offsetof(DigitGlyphs, reserved) == 0x0A0);
static_assert(offsetof(DigitGlyphs, colours) == 0x1E0);

struct LoaderImage {
    LoaderBootSector sector0;
    std::array<std::uint8_t, 0x1DF0 - 0x200> auxCode;
    std::array<char, 16> signatureCopy;
    std::array<BootEntry, kEntryTableSlots> entries;   // entries[i - 1] is BootEntry i
    Le32 imageSeal;                                    // ImageSeal of the image as it was stored
    std::array<std::uint8_t, 28> entrySpare;
    GlyphRow title;
    GlyphRow separator;
    GlyphRow footer;
    DigitGlyphs digits;
    std::array<MenuItemRecord, kMaxOsEntries> items;   // items[i - 1] is MenuItemRecord i
    std::array<std::uint8_t, 0x800> beyond;            // never stored

    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
static_assert(sizeof(LoaderImage) == kImageBufferBytes);
static_assert(offsetof(LoaderImage, auxCode) == 0x0200);
static_assert(offsetof(LoaderImage, signatureCopy) == 0x1DF0);
static_assert(offsetof(LoaderImage, entries) == 0x1E00);
static_assert(offsetof(LoaderImage, imageSeal) == 0x1FE0);
static_assert(offsetof(LoaderImage, title) == 0x2000);
static_assert(offsetof(LoaderImage, separator) == 0x2200);
static_assert(offsetof(LoaderImage, footer) == 0x2400);
static_assert(offsetof(LoaderImage, digits) == 0x2600);
static_assert(offsetof(LoaderImage, items) == 0x2800);
static_assert(offsetof(LoaderImage, beyond) == 0x3800);

// itemCount clamped into 2..9, as the boot stage clamps it.
unsigned ClampItemCount(unsigned itemCount);
inline unsigned MenuItemCount(const LoaderHeader& header) { return ClampItemCount(header.itemCount); }
// The row the boot menu starts on: defaultEntry, or lastSelected when
// defaultEntry is 255; row 1 when that is no row of the menu (the
// next-device row, itemCount, is one).
unsigned MenuStartRow(const LoaderHeader& header);

// A fresh image as every configuration starts: all zero, then the shipped
// loader code (sector 0 with its default settings, the auxiliary code and
// signatureCopy) and the shipped digit glyphs.
void LayOutShippedImage(LoaderImage& image);

// Stored length of an image with the given itemCount: 0x2600 + itemCount x 512.
// itemCount is clamped into 2..9, so no length ever reaches past the buffer.
std::uint32_t ImageLength(unsigned itemCount);
// Number of S-byte sectors that hold ImageLength(itemCount), rounded up.
std::uint32_t ImageSectorCount(unsigned itemCount, std::uint32_t bytesPerSector);

// One contiguous write of the image to the disk.
struct PlacementRun {
    std::uint64_t lba;          // first disk sector
    std::uint32_t imageOffset;  // first image byte
    std::uint32_t sectorCount;  // sectors of bytesPerSector bytes
    bool operator==(const PlacementRun&) const = default;
};
// Runs that store an image of itemCount rows with its auxiliary part at auxLba.
// auxLba 1 gives one run from LBA 0; any other value writes sector 0 to LBA 0
// and the rest from auxLba. auxLba 0 (which would overwrite the boot sector
// just written) and sector sizes that do not divide the layout give nothing.
std::optional<std::vector<PlacementRun>> PlanPlacement(std::uint64_t auxLba, unsigned itemCount,
                                                       std::uint32_t bytesPerSector);
// Sectors that the boot stage reads from auxLba at start-up: ceil((0x3E00 - S) / S).
std::uint32_t BootAuxSectorCount(std::uint32_t bytesPerSector);

// The value that ties an image's auxiliary part to its sector 0: a 32-bit
// FNV-1a hash over the stored image (ImageLength of its itemCount, clamped)
// in offset order, leaving out the bytes that a boot rewrites in sector 0
// (lastSelected and hasExtensions), sector 0's mbrTail (the disk's own
// table, which hiding, activating and partitioning tools change), and
// imageSeal itself. The boot stage computes the same over the sector 0 it
// started from and the auxiliary part it loaded, and stops with its boot
// error when the result differs from imageSeal: a sector 0 and an auxiliary
// part of two different stores never run as one menu.
std::uint32_t ImageSeal(const LoaderImage& image);
// Stores ImageSeal into imageSeal. Every image that goes to a disk or a file
// is sealed here, right before it is written.
void SealImage(LoaderImage& image);
// FNV-1a's 32-bit offset basis and prime, as the boot stage uses them.
inline constexpr std::uint32_t kSealBasis = 0x811C9DC5u;
inline constexpr std::uint32_t kSealPrime = 0x01000193u;
// Image offsets that ImageSeal leaves out of sector 0.
inline constexpr std::size_t kSealSkipsLastSelected =
    offsetof(LoaderBootSector, header) + offsetof(LoaderHeader, lastSelected);
inline constexpr std::size_t kSealSkipsHasExtensions = 0x192;   // set by the boot stage at every start

// Whether the 512 bytes carry the signature (letter case ignored) and version
// bytes of a readable generation: major 0, and not 0.1.0 to 0.1.2.
bool LoaderSignatureAccepted(const std::uint8_t* sector0);
// 0 when the 512 bytes are not a recognised sector 0, else minor x 256 + patch
// (so 0.0.0 reads as 0 too).
std::uint16_t DetectLoaderVersion(const std::uint8_t* sector0);
// Whether a DetectLoaderVersion result names an installed loader (0: none).
inline bool IsLoaderInstalled(std::uint16_t version) { return version != 0; }
// "0.2.1" style for a DetectLoaderVersion result; "N/A" for 0.
std::string FormatLoaderVersion(std::uint16_t version);

// Where the settings and data records lie in an image of a readable version.
struct ImageLayout {
    std::uint16_t version;           // minor x 256 + patch
    std::uint32_t headerOffset;
    std::uint32_t headerBytes;       // 29, or 25 for the older header without heads and sectorsPerTrack
    std::uint32_t entryTableOffset;
    std::uint32_t entryBytes;        // 48, or 32 in 0.1.3
    std::uint32_t entryFileNameOffset;
    std::uint32_t entryFileNameBytes;
    bool hasHideMask;
    std::uint32_t titleRowOffset;    // separator and footer rows follow at 512-byte steps
    std::uint32_t firstItemOffset;   // item records follow at 512-byte steps
    bool hasDigitGlyphs;
};
// The layout of a readable version (0.2.1, 0.2.0, 0.1.3 to 0.1.6), or nothing.
std::optional<ImageLayout> LayoutForVersion(std::uint16_t version);

}  // namespace tolvin
