// The configuration being edited: the loader image, the working copy of its
// settings and the selected menu row, with the operations that fill it from
// a disk, a file or defaults, and store it back.
//
// The session knows no window: the values that the configuration dialog's
// controls hold come in as plain fields (HeaderControls, EntryControls), so
// that the dialog and the command line share every rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/json_config.h"
#include "config/loader_image.h"
#include "config/menu_look.h"
#include "disk/target_disk.h"
#include "partitions/partition_list.h"

namespace tolvin {

struct WriteProgress;   // config/image_install.h

struct ConfigSession {
    LoaderImage image{};            // the image as it will be stored
    LoaderHeader workingHeader{};   // the settings being edited; copied into the image when stored
    unsigned selectedItem = 1;      // the row whose entry the controls show, 1-based
    bool readFromDiskEnabled = false;   // the last sector 0 examined carries a readable signature
    std::uint16_t loadedVersion = 0;    // version of the configuration the last load took, 0 = defaults
};

// What a load needs besides the session: the disk with its reporter, the
// target disk's partitions as listed (for defaults) and the look (for defaults).
struct LoadContext {
    DiskIo& io;
    const std::vector<ListedPartition>& partitions;
    MenuLook& look;
};

// DetectLoaderVersion of a copy of sector 0; sets readFromDiskEnabled when
// the signature, the major version and the 0.1.0..0.1.2 rule accept it (a
// version 0.0.0 thus enables reading but reads as 0).
std::uint16_t CheckLoaderVersion(ConfigSession& session, const std::uint8_t* sector0);

// Discards the configuration: the shipped loader code and settings, no data,
// row 1 selected.
void ResetConfig(ConfigSession& session);

// Loads the configuration installed on the target disk (converting older
// layouts), or the defaults when sector 0 cannot be read or holds no
// readable configuration. Read failures are reported through io.
void ReadConfigFromDisk(ConfigSession& session, const LoadContext& context);

// Loads a saved image file of at most 16 KiB; the defaults when the file
// cannot be read, is empty or too large, or holds no readable configuration.
// Bytes past the end of a short file read as zero.
void LoadConfigFromFile(ConfigSession& session, const std::string& path, const LoadContext& context);

// The default configuration over the loaded shipped code: one entry per
// listed partition, the shipped digit glyphs and the default look; on a GPT
// disk, none for a BIOS boot partition and auxLba in its free area (see
// gpt_entries.h, gpt_placement.h).
void BuildDefaultConfig(ConfigSession& session, const LoadContext& context);

// Entries 1 .. itemCount - 1 from the listed partitions: partition number of
// partition i - 1 (0xFF past the list), activate flag for primaries (none on
// a GPT disk), boot sector of the partition, hotkey the digit i, item text
// "* This is OS i." in green, stored in the code page.
void BuildDefaultEntries(ConfigSession& session, const std::vector<ListedPartition>& partitions,
                         Language language, const Codepage& codepage, bool gptDisk = false);

// Takes an older image (sector 0 first, as one run) into the session in the
// current layout: versions 0.1.3 .. 0.1.6 (minor 1); does nothing otherwise.
void ConvertOldLayout(ConfigSession& session, unsigned minor, unsigned patch, const std::vector<std::uint8_t>& oldImage);

// The values of the entry controls.
struct EntryControls {
    std::uint8_t source = kSourcePbr;   // which of "from PBR", "from a file:", "from LBA:" is checked
    std::string fileName;               // as typed
    std::string lbaText;                // as typed
    unsigned sectorCount = 0;           // the unsigned number in the count field
    std::int32_t partitionNumber = -1;  // the partition selected in the list; -1 for none
    unsigned partitionDisk = 0;         // the BIOS disk it lies on (0: the target disk)
    int bootTypeIndex = 0;              // selected index of the boot type list
    bool activate = false;
    bool hide = false;
    bool swap = false;                  // the line's disk appears as drive 0x80 (another disk only)
};

// The values of the settings controls.
struct HeaderControls {
    unsigned menuX = 0;
    unsigned menuY = 0;
    bool autoBoot = false;
    unsigned seconds = 0;
    bool lastSelect = true;             // "Auto select:" at "Last select"
    unsigned defaultEntry = 1;          // the number beside it
    std::string auxLbaText;             // as typed
    bool hideMenu = false;
    bool hotkeySelectsOnly = false;
    int highlightMode = -1;             // first checked of the four mode buttons, -1 for none
    int backgroundIndex = -1;           // selected colour index, -1 for none
    int foregroundIndex = -1;
};

// The menu's row limits: a row can be added below 9 rows, and removed above 2.
inline bool MenuHasRoomForRow(const LoaderHeader& header) { return header.itemCount < kMaxItemCount; }
inline bool MenuCanLoseRow(const LoaderHeader& header) { return header.itemCount > kMinItemCount; }

// Adds an OS row below the last one, when the menu has fewer than 9 rows:
// the controls are stored into the selected entry first (so nothing typed is
// lost), the new row boots its partition's boot sector, keeps the rest of
// what the table held in that slot, reads "* This is the new OS." in green
// and becomes the selected row. False when the menu is full.
bool AddOs(ConfigSession& session, const EntryControls& shown, MenuLook& look, Language language);

// Removes the last OS row, when the menu has more than one; the selection
// moves up when it was on a row that no longer exists. The removed entry and
// record stay in the image past the count. False when only one OS row is left.
bool DeleteOs(ConfigSession& session);

// The controls' values as they are shown for the session's state (the
// reverse of the stores): what the dialog and listings show.
HeaderControls ShowHeaderControls(const ConfigSession& session);
// The entry's partition is shown only when the list holds it (on its disk).
EntryControls ShowEntryControls(const ConfigSession& session, const std::vector<ListedPartition>& partitions);

// Stores the entry controls into BootEntry selectedItem; its hotkey and
// hideMask stay as the table holds them, and so do its partition, disk and
// swap when the controls choose no partition.
void StoreEntry(ConfigSession& session, const EntryControls& entry);

// heads, sectorsPerTrack and bytesPerSector of the target disk (low 16 bits).
void StoreDiskGeometry(LoaderHeader& header, const TargetDisk& disk);

// Reads a JSON configuration (ConfigFromJson) into image for the target disk:
// the heads and sectorsPerTrack it gives are kept as given (the geometry the
// loader falls back on when the BIOS tells none), those it leaves out are the
// disk's; bytesPerSector is always the disk's.
Failure ConfigFromJsonForDisk(std::string_view text, const TargetDisk& disk, LoaderImage& image, MenuLookPlan& plan);

// Stores the current entry and the settings into the working header and the
// image, with the target disk's geometry.
void StoreHeader(ConfigSession& session, const EntryControls& entry, const HeaderControls& header, TargetDisk& disk);

// seconds x 18.2, rounded, in 16 bits; and back, rounded.
std::uint16_t TicksFromSeconds(unsigned seconds);
unsigned SecondsFromTicks(std::uint16_t ticks);
// A typed decimal number as the dialog's fields take it: the unsigned 64-bit
// value of leading blanks, an optional sign and digits; when no digits
// follow, the fallback given.
std::uint64_t ParseTypedNumber(const std::string& text, std::uint64_t fallback);

// Stores the controls and installs the image on the target disk through the
// safe install, asking first when the auxiliary sectors hold something
// else (the dialog keeps no backup); tells the user the outcome ("successfully installed" for a
// disk without the loader, "successfully configged" for one with it).
// Returns true when the image was installed.
bool WriteConfigToDisk(ConfigSession& session, DiskIo& io, const EntryControls& entry, const HeaderControls& header);
// The install and the message of WriteConfigToDisk for a session whose image
// is stored already; installedBefore is the version the disk's sector 0
// carried before (0: none). progress, when given, receives how far the
// writes got (see InstallImage).
bool InstallSessionImage(ConfigSession& session, DiskIo& io, std::uint16_t installedBefore,
                         WriteProgress* progress = nullptr, bool askAboutForeignSectors = false);

// Stores the controls, takes the disk's partition table into sector 0 and
// saves the image's stored length as a chain-loadable file, replacing the
// file only once the new one is written whole. Reports the outcome.
bool SaveConfigToFile(ConfigSession& session, DiskIo& io, const std::string& path, const EntryControls& entry,
                      const HeaderControls& header);
// The saving and the message of SaveConfigToFile for a session whose image is
// stored already.
bool SaveSessionImage(ConfigSession& session, DiskIo& io, const std::string& path);

}  // namespace tolvin
