/*
 * Fills a ConfigSession from the target disk's sector 0, from a saved image file or from built
 * defaults, lets the dialog's control values edit its menu rows and entries, and stores it back by
 * installing it on the disk or saving it to a file. Every load calls ResetConfig first, so the
 * shipped loader code is in place before a configuration is taken or defaults are built over it.
 * The settings live twice: workingHeader is what gets edited, and image.sector0.header is only
 * brought up to date by StoreHeader, BuildDefaultConfig or a conversion, so StoreHeader must run
 * before an install or save. Menu row i (1-based, selectedItem) uses entries[i - 1] and items[i -
 * 1].
 */
#include "config/config_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "boot/blobs.h"
#include "common/ascii.h"
#include "common/mbr_layout.h"
#include "common/text_helpers.h"
#include "config/gpt_entries.h"
#include "config/gpt_placement.h"
#include "config/image_install.h"
#include "config/installed_image.h"
#include "config/item_text.h"
#include "disk/file_bytes.h"
#include "disk/sector_buffer.h"
#include "partitions/partition_list.h"

namespace tolvin {

namespace {

// The PC BIOS timer rate, about 18.2 ticks a second, used for the timeout conversions below.
constexpr double kTicksPerSecond = 18.2;

// Takes a readable configuration into the session; false when the defaults
// must be built instead (no readable version, or an old menu of one row).
bool TakeInstalled(ConfigSession& session, const InstalledImage& installed) {
    if (!ConfigurationTakeable(installed)) return false;
    ConvertInstalledImage(installed, session.image);
    // The working copy must start from the converted header, or later stores would write back
    // stale settings over the loaded ones.
    session.workingHeader = session.image.sector0.header;
    session.loadedVersion = installed.version;
    return true;
}

}  // namespace

std::uint16_t CheckLoaderVersion(ConfigSession& session, const std::uint8_t* sector0) {
    // readFromDiskEnabled comes from the signature check alone; the version returned is computed
    // separately and can be 0 while reading stays enabled.
    session.readFromDiskEnabled = LoaderSignatureAccepted(sector0);
    return DetectLoaderVersion(sector0);
}

void ResetConfig(ConfigSession& session) {
    session.image = LoaderImage{};
    const auto code = LoaderCodeBlob();
    // The copy is clamped to kLoaderCodeBytes, so a longer blob cannot run past the code area;
    // bytes it does not reach keep what LoaderImage{} gave them.
    std::memcpy(session.image.bytes(), code.data(), std::min(code.size(), kLoaderCodeBytes));
    session.workingHeader = session.image.sector0.header;
    session.selectedItem = 1;
    session.loadedVersion = 0;
}

void ReadConfigFromDisk(ConfigSession& session, const LoadContext& context) {
    ResetConfig(session);
    DiskIo& io = context.io;
    InstalledImage installed;
    // With no device open, a refusal is built here so the missing disk goes through the same
    // report and fallback as a failed read.
    IoStatus status = io.disk.device ? IoStatus::Success() : IoStatus::OpenRefused(0, {kTextNoDiskSelected});
    // Short-circuit: ReadInstalledImage runs only when a device exists.
    if (!status || !ReadInstalledImage(*io.disk.device, installed, status)) {
        ReportDiskFailure(io, status, 0, kTextErrorReadSector);
        session.readFromDiskEnabled = false;
        BuildDefaultConfig(session, context);
        return;
    }
    CheckLoaderVersion(session, installed.sector0.data());
    // A data problem is reported only when a layout was recognised; loading still goes on to try
    // the configuration.
    if (installed.layout && installed.dataProblem.failed())
        io.reporter.Error(FailureText(installed.dataProblem, io.language, io.systemTextSeparator));
    if (!TakeInstalled(session, installed)) BuildDefaultConfig(session, context);
}

void LoadConfigFromFile(ConfigSession& session, const std::string& path, const LoadContext& context) {
    ResetConfig(session);
    std::vector<std::uint8_t> bytes;
    std::string systemText;
    if (!ReadFileBytes(path, kImageBufferBytes, bytes, systemText)) {
        BuildDefaultConfig(session, context);
        return;
    }
    const InstalledImage installed = InstalledImageFromBytes(bytes);
    // The file's own sector 0 decides readFromDiskEnabled, just as the disk's does.
    CheckLoaderVersion(session, installed.sector0.data());
    if (!TakeInstalled(session, installed)) BuildDefaultConfig(session, context);
}

void BuildDefaultConfig(ConfigSession& session, const LoadContext& context) {
    // Partitions are listed only from a disk that could be read. On a GPT
    // disk no entry boots a BIOS boot partition or activates, and the
    // auxiliary sectors go to a free area.
    std::vector<ListedPartition> partitions = context.partitions;
    SectorBuffer sector0(context.io.disk);
    // Short-circuit order matters: with no listed partitions sector 0 is never read, and the disk
    // is treated as GPT only when sector 0 was read and has a protective entry.
    const bool gpt = !partitions.empty() && ReadSectors(context.io, 0, sector0) && HasProtectiveEntry(sector0.data());
    if (gpt) partitions = DefaultEntryPartitions(partitions);
    // Rows are the OS entries plus one; for example 3 listed partitions give itemCount 4 and
    // entries 1..3, while more than kMaxOsEntries partitions are cut to kMaxOsEntries.
    session.workingHeader.itemCount =
        static_cast<std::uint8_t>(std::min<std::size_t>(partitions.size(), kMaxOsEntries) + 1);
    // This changes workingHeader before the entries and the image header are filled from it.
    if (gpt) PlaceOnGptDisk(context.io, sector0.data(), ReadGpt(context.io), session.workingHeader);
    BuildDefaultEntries(session, partitions, context.io.language, context.look.TextCodepage(), gpt);
    const auto digits = DigitGlyphsBlob();
    std::memcpy(&session.image.digits, digits.data(), std::min(digits.size(), sizeof(DigitGlyphs)));
    // The header is copied into the image before ComposeDefaultLook, which receives both.
    session.image.sector0.header = session.workingHeader;
    context.look.ComposeDefaultLook(session.image, session.workingHeader);
    session.loadedVersion = 0;
}

void BuildDefaultEntries(ConfigSession& session, const std::vector<ListedPartition>& partitions, Language language,
                         const Codepage& codepage, bool gptDisk) {
    const unsigned rows = MenuItemCount(session.workingHeader);
    for (unsigned i = 1; i < rows; ++i) {
        // Rows past the partition list get -1, which the cast below turns into the "no partition"
        // byte.
        const std::int32_t number = i - 1 < partitions.size() ? partitions[i - 1].record.number : -1;
        BootEntry& entry = session.image.entries[i - 1];
        entry = DefaultEntry(i, static_cast<std::uint8_t>(number));   // -1 gives 0xFF: no partition
        // Clearing every flag also drops the activate flag DefaultEntry may have set for a
        // primary.
        if (gptDisk) entry.flags = 0;

        MenuItemRecord& record = session.image.items[i - 1];
        StoreItemText(record, DefaultItemText(i, language), codepage);
        record.colours.fill(kDefaultItemColour);
    }
}

void ConvertOldLayout(ConfigSession& session, unsigned minor, unsigned patch,
                      const std::vector<std::uint8_t>& oldImage) {
    // Only minor version 1 is converted; any other minor leaves the session as it is.
    if (minor != 1) return;
    InstalledImage installed = InstalledImageFromBytes(oldImage);
    // The version packs minor and patch as minor * 256 + patch, so 0.1.4 becomes 260.
    installed.version = static_cast<std::uint16_t>(minor * 256 + patch);
    installed.layout = LayoutForVersion(installed.version);
    if (!installed.layout) return;
    ConvertInstalledImage(installed, session.image);
    session.workingHeader = session.image.sector0.header;
}

bool AddOs(ConfigSession& session, const EntryControls& shown, MenuLook& look, Language language) {
    LoaderHeader& h = session.workingHeader;
    // Checked before StoreEntry so a full menu leaves the session unchanged.
    if (!MenuHasRoomForRow(h)) return false;
    // The controls go into the still-selected row before the new row exists.
    StoreEntry(session, shown);
    h.itemCount = static_cast<std::uint8_t>(h.itemCount + 1);
    // After the increment the new row is itemCount - 1; for example 3 rows become 4, the new row
    // is 3 and uses entries[2].
    const unsigned row = h.itemCount - 1u;
    session.image.entries[row - 1].source = kSourcePbr;
    look.RenderItemText(session.image, row, MessageText(kTextNewOs, language), kDefaultItemColour);
    session.selectedItem = row;
    return true;
}

bool DeleteOs(ConfigSession& session) {
    LoaderHeader& h = session.workingHeader;
    if (!MenuCanLoseRow(h)) return false;
    h.itemCount = static_cast<std::uint8_t>(h.itemCount - 1);
    // When the menu drops from 4 rows to 3, the last OS row is 2, so a selection on row 3 moves to
    // 2.
    if (session.selectedItem >= h.itemCount - 1u) session.selectedItem = h.itemCount - 1u;
    return true;
}

std::uint16_t TicksFromSeconds(unsigned seconds) {
    // Rounded, then kept to 16 bits: 10 s gives 182 ticks, while 3601 s gives 65538, which wraps
    // to 2.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(std::llround(seconds * kTicksPerSecond)) & 0xFFFF);
}

// 182 ticks give 10 s; the largest count, 65535, gives 3601.
unsigned SecondsFromTicks(std::uint16_t ticks) { return static_cast<unsigned>(std::lround(ticks / kTicksPerSecond)); }

std::uint64_t ParseTypedNumber(const std::string& text, std::uint64_t fallback) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // At most one sign is taken.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digitsStart = i;
    std::uint64_t value = 0;
    // Digits stop at the first non-digit, so "12abc" reads as 12.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    // Blank text, or a sign with no digits after it, yields the fallback.
    if (i == digitsStart) return fallback;
    // A minus gives the two's complement, so "-1" becomes 0xFFFFFFFFFFFFFFFF.
    return negative ? ~value + 1 : value;
}

HeaderControls ShowHeaderControls(const ConfigSession& session) {
    const LoaderHeader& h = session.workingHeader;
    HeaderControls c;
    c.menuX = h.menuX;
    c.menuY = h.menuY;
    c.autoBoot = h.autoBoot != 0;
    c.seconds = SecondsFromTicks(h.timeoutTicks);
    c.lastSelect = h.defaultEntry == kDefaultEntryLastSelected;
    // With last-select on, the number beside it shows 1 rather than the stored marker value.
    c.defaultEntry = c.lastSelect ? 1 : h.defaultEntry;
    c.auxLbaText = std::to_string(h.auxLba.get());
    c.hideMenu = h.hideMenu != 0;
    c.hotkeySelectsOnly = h.hotkeySelectsOnly != 0;
    // A stored mode above 3 shows as no mode button checked.
    c.highlightMode = h.highlightMode <= 3 ? h.highlightMode : -1;
    c.backgroundIndex = static_cast<int>(HighlightBackgroundColour(h.highlightBackground));
    c.foregroundIndex = h.highlightForeground;
    return c;
}

EntryControls ShowEntryControls(const ConfigSession& session, const std::vector<ListedPartition>& partitions) {
    // Clamped so an out-of-range selection still reads a valid slot.
    const unsigned i = std::clamp<unsigned>(session.selectedItem, 1, kMaxOsEntries);
    const BootEntry& e = session.image.entries[i - 1];
    EntryControls c;
    // A source past the known ones shows as "from LBA:" with an LBA of 0.
    c.source = e.source == kSourcePbr || e.source == kSourceFile ? e.source : std::uint8_t{kSourceLba};
    c.lbaText = e.source == kSourceLba ? std::to_string(e.lba.get()) : "0";
    if (e.source == kSourceFile)
        c.fileName = std::string(e.fileName.data(), std::find(e.fileName.begin(), e.fileName.end(), '\0'));
    c.sectorCount = e.sectorCount;
    // The partition shows only when both its number, taken as a byte, and its disk match the
    // entry; otherwise partitionNumber stays -1.
    for (const ListedPartition& partition : partitions) {
        if (static_cast<std::uint8_t>(partition.record.number) == e.partitionNumber &&
            partition.disk == EntryDisk(e)) {
            c.partitionNumber = partition.record.number;
            c.partitionDisk = partition.disk;
            break;
        }
    }
    // A boot-sector source always shows boot type index 0.
    c.bootTypeIndex = c.source == kSourcePbr ? 0 : e.bootType;
    c.activate = (e.flags & kFlagActivate) != 0;
    c.hide = (e.flags & kFlagHide) != 0;
    c.swap = EntrySwaps(e);
    return c;
}

void StoreEntry(ConfigSession& session, const EntryControls& controls) {
    const unsigned i = session.selectedItem;
    // A selection outside 1..kEntryTableSlots stores nothing.
    if (i < 1 || i > kEntryTableSlots) return;
    BootEntry& stored = session.image.entries[i - 1];
    // Built from zero, so fields the chosen source does not set are stored as zero.
    BootEntry entry{};
    if (controls.source == kSourcePbr) {
        entry.source = kSourcePbr;
    } else if (controls.source == kSourceFile) {
        entry.source = kSourceFile;
        // Cut to 63 characters, upper-cased, then copied up to kFileNameMaxChars; a shorter name
        // leaves zero bytes after it.
        std::string name = controls.fileName.substr(0, 63);
        UpperCaseAscii(name);
        std::memcpy(entry.fileName.data(), name.data(), std::min<std::size_t>(name.size(), kFileNameMaxChars));
    } else {
        entry.source = kSourceLba;
        const std::string text = controls.lbaText.substr(0, 63);
        // ParseDecimal's value is used only when the text has no digits after its blanks and sign.
        entry.lba = ParseTypedNumber(text, ParseDecimal(text));
        const unsigned count = controls.sectorCount & 0xFFFF;
        // Only the low 16 bits count, and 0 becomes 1: 65536 is stored as 1.
        entry.sectorCount = count == 0 ? 1 : count;
    }
    // With no partition chosen (the list does not hold the entry's), the entry keeps its own.
    const bool chosen = controls.partitionNumber >= 0;
    entry.partitionNumber = chosen ? static_cast<std::uint8_t>(controls.partitionNumber) : stored.partitionNumber;
    entry.bootType = static_cast<std::uint8_t>(controls.bootTypeIndex);
    entry.flags = static_cast<std::uint8_t>((controls.activate ? kFlagActivate : 0) | (controls.hide ? kFlagHide : 0));
    if (chosen)
        SetEntryDisk(entry, controls.partitionDisk, controls.swap);
    else
        SetEntryDisk(entry, EntryDisk(stored), EntrySwaps(stored));
    // Hotkey and hide mask have no control, so they are carried over from the stored slot.
    entry.hotkey = stored.hotkey.get();
    entry.hideMask = stored.hideMask.get();
    // The slot is overwritten last because the lines above read its old values.
    stored = entry;
}

void StoreDiskGeometry(LoaderHeader& header, const TargetDisk& disk) {
    header.heads = disk.heads & 0xFFFF;
    header.sectorsPerTrack = disk.sectorsPerTrack & 0xFFFF;
    header.bytesPerSector = disk.bytesPerSector & 0xFFFF;
}

Failure ConfigFromJsonForDisk(std::string_view text, const TargetDisk& disk, LoaderImage& image, MenuLookPlan& plan) {
    // Geometry is stored first, so heads and sectors given in the JSON replace the disk's.
    StoreDiskGeometry(image.sector0.header, disk);
    const Failure refused = ConfigFromJson(text, image, plan);
    // Set again after parsing so the disk's sector size always wins over the JSON.
    image.sector0.header.bytesPerSector = disk.bytesPerSector & 0xFFFF;
    return refused;
}

void StoreHeader(ConfigSession& session, const EntryControls& entry, const HeaderControls& controls, TargetDisk& disk) {
    // The shown entry is stored into the selected row before the settings.
    StoreEntry(session, entry);
    LoaderHeader& h = session.workingHeader;
    StoreDiskGeometry(h, disk);
    h.menuX = static_cast<std::uint8_t>(controls.menuX);
    h.menuY = static_cast<std::uint8_t>(controls.menuY);
    h.autoBoot = controls.autoBoot ? 1 : 0;
    h.timeoutTicks = TicksFromSeconds(controls.seconds);
    h.defaultEntry = controls.lastSelect ? kDefaultEntryLastSelected : static_cast<std::uint8_t>(controls.defaultEntry);
    const std::string auxText = controls.auxLbaText.substr(0, 63);
    // The fallback, used only without digits, is ParseDecimal's value taken as a signed 32-bit
    // number and sign-extended to 64 bits.
    h.auxLba = ParseTypedNumber(
        auxText, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(ParseDecimal(auxText)))));
    h.hideMenu = controls.hideMenu ? 1 : 0;
    h.hotkeySelectsOnly = controls.hotkeySelectsOnly ? 1 : 0;
    // Modes outside 0..3 are stored as kHighlightNone.
    h.highlightMode = controls.highlightMode >= 0 && controls.highlightMode <= 3
                          ? static_cast<std::uint8_t>(controls.highlightMode)
                          : static_cast<std::uint8_t>(kHighlightNone);
    h.highlightBackground = StoredHighlightBackground(controls.backgroundIndex);
    h.highlightForeground = StoredHighlightForeground(controls.foregroundIndex);
    // Only here does the edited header reach the image that is installed or saved.
    session.image.sector0.header = h;
}

bool WriteConfigToDisk(ConfigSession& session, DiskIo& io, const EntryControls& entry, const HeaderControls& header) {
    // The buffer is at least an image sector long even when the disk's sector is smaller.
    std::vector<std::uint8_t> sector(std::max<std::size_t>(io.disk.bytesPerSector, kImageSectorBytes));
    if (!ReadSectors(io, 0, sector.data(), 1)) return false;
    // The version read before storing decides later between the "installed" and "configured"
    // messages.
    const std::uint16_t installed = CheckLoaderVersion(session, sector.data());
    StoreHeader(session, entry, header, io.disk);
    return InstallSessionImage(session, io, installed, nullptr, true);
}

bool InstallSessionImage(ConfigSession& session, DiskIo& io, std::uint16_t installedBefore, WriteProgress* progress,
                         bool askAboutForeignSectors) {
    if (!InstallImage(io, session.image, progress, askAboutForeignSectors)) return false;
    if (IsLoaderInstalled(installedBefore)) {
        io.reporter.Information(MessageText(kTextConfigured, io.language));
    } else {
        // The version of the loader just written, from the image's own versionBytes.
        const auto& version = session.image.sector0.versionBytes;
        const TextArg major{static_cast<long long>(version[0])}, minor{static_cast<long long>(version[1])},
            patch{static_cast<long long>(version[2])};
        io.reporter.Information(
            NamedByNumber(io.disk)
                ? FormatText(MessageText(kTextInstalled, io.language),
                             {major, minor, patch, TextArg{static_cast<long long>(io.disk.diskNumber)}})
                : FormatText(MessageText(kTextInstalledToFile, io.language), {major, minor, patch, io.disk.devicePath}));
    }
    return true;
}

bool SaveConfigToFile(ConfigSession& session, DiskIo& io, const std::string& path, const EntryControls& entry,
                      const HeaderControls& header) {
    StoreHeader(session, entry, header, io.disk);
    return SaveSessionImage(session, io, path);
}

bool SaveSessionImage(ConfigSession& session, DiskIo& io, const std::string& path) {
    // Refuses a path that names the target disk's own device.
    if (const Failure same = CheckOutputIsNotDisk(path, io.disk.devicePath); same.failed()) {
        io.reporter.Error(FailureText(same, io.language));
        return false;
    }
    // When sector 0 cannot be read (reported), the image keeps its table bytes and its entries.
    if (TakeMbrTail(io, session.image)) {
        // The table read from the disk is bound to the entries' partition starts; a refusal stops
        // the save before any file is written.
        const Failure refused = BindPartitionStarts(io, session.image.bytes(), session.image);
        if (refused.failed()) {
            io.reporter.Error(FailureText(refused, io.language, io.systemTextSeparator));
            return false;
        }
    }
    const Failure failure = SaveImageFile(path, session.image);
    if (failure.failed()) {
        io.reporter.Error(FailureText(failure, io.language, io.systemTextSeparator));
        return false;
    }
    io.reporter.Information(MessageText(kTextFileSaved, io.language));
    return true;
}

}  // namespace tolvin
