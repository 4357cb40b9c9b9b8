// tolvin show DISK|FILE: the whole menu of an installed (or saved) loader in
// words: its settings and every entry.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "cli/codepage.h"
#include "cli/command.h"
#include "cli/image_source.h"
#include "cli/terminal_text.h"
#include "common/text_helpers.h"
#include "config/gpt_entries.h"
#include "config/names.h"
#include "graphics/preview_canvas.h"
#include "hotkeys/key_table.h"
#include "partitions/partition_list.h"

namespace tolvin::cli {

namespace {

std::string ColourName(unsigned colour) {
    const auto names = TextList(kTextColourList);
    return colour < names.size() ? names[colour] : Format("colour %u", colour);
}

std::string HotkeyText(std::uint16_t word) {
    if (word == 0) return "none";
    const auto name = KeyWordName(word);
    return name ? *name + Format(" (0x%04X)", word) : Format("0x%04X", word);
}

std::string PartitionText(std::uint8_t number) {
    return number >= 0x80 ? std::string("no partition") : "partition " + std::to_string(number);
}

std::string HighlightText(const LoaderHeader& h) {
    const std::string foreground = ColourName(h.highlightForeground);
    const std::string background = ColourName(HighlightBackgroundColour(h.highlightBackground));
    switch (h.highlightMode) {
        case kHighlightBlink: return "the selected entry blinks";
        case kHighlightBackground: return "the selected entry on " + background;
        case kHighlightForeground: return "the selected entry in " + foreground;
        case kHighlightBoth: return "the selected entry in " + foreground + " on " + background;
        default: return "none (mode " + std::to_string(h.highlightMode) + ")";
    }
}

std::string StartText(const LoaderHeader& h) {
    const unsigned rows = MenuItemCount(h);
    if (h.defaultEntry == kDefaultEntryLastSelected)
        return "the entry selected at the last boot (now " + std::to_string(h.lastSelected) + ")";
    if (h.defaultEntry == rows) return "the next-device row";
    if (h.defaultEntry >= 1 && h.defaultEntry < rows) return "entry " + std::to_string(h.defaultEntry);
    return "entry 1 (defaultEntry " + std::to_string(h.defaultEntry) + " names no row)";
}

void PrintSettings(const LoaderHeader& h) {
    const unsigned rows = MenuItemCount(h);
    PrintLine(Format("menu: %s and the next-device row, at column %u, row %u%s",
                     CountText(rows - 1, "entry", "entries").c_str(), h.menuX, h.menuY, h.hideMenu ? "; hidden (the selected entry boots when the count ends)" : ""));
    PrintLine("starts on: " + StartText(h));
    const long seconds = std::lround(h.timeoutTicks.get() / 18.2);
    PrintLine(h.autoBoot ? Format("countdown: %ld seconds (%u ticks), then the selected entry boots", seconds,
                                  static_cast<unsigned>(h.timeoutTicks.get()))
                         : std::string("countdown: none (no automatic boot)"));
    PrintLine(std::string("hotkeys: ") + (h.hotkeySelectsOnly ? "select their entry only" : "boot their entry"));
    PrintLine("highlight: " + HighlightText(h));
    PrintLine(h.auxLba.get() == 1
                  ? std::string("image: in one run from LBA 0")
                  : Format("image: sector 0 at LBA 0, the rest from LBA %llu",
                           static_cast<unsigned long long>(h.auxLba.get())));
    PrintLine(Format("disk: %u heads, %u sectors per track, %u-byte sectors; reads up to %u sectors at once",
                     static_cast<unsigned>(h.heads.get()), static_cast<unsigned>(h.sectorsPerTrack.get()),
                     static_cast<unsigned>(h.bytesPerSector.get()), static_cast<unsigned>(h.sectorsPerRead.get())));
}

void PrintEntry(const LoaderImage& image, unsigned i, const Codepage* codepage) {
    const BootEntry& e = image.entries[i - 1];
    const MenuItemRecord& item = image.items[i - 1];
    PrintLine(Format("  %u. \"%s\" (%s), hotkey %s", i, ConvertedText(codepage, StoredItemText(item)).c_str(),
                     ColourName(item.colours[kItemCells]).c_str(), HotkeyText(e.hotkey).c_str()));
    const std::string where = IsGptEntry(e) ? Format("GPT partition %u (which must start at LBA %llu)",
                                                     static_cast<unsigned>(e.partitionNumber),
                                                     static_cast<unsigned long long>(e.lba.get()))
                                              : PartitionText(e.partitionNumber);
    const std::string type = BootTypeName(e.bootType);
    std::string what;
    switch (e.source) {
        case kSourcePbr: what = "boots the boot sector of " + where; break;
        case kSourceFile:
            what = "boots the file " + std::string(e.fileName.data(), strnlen(e.fileName.data(), e.fileName.size())) +
                   " on " + where + " as " + type;
            break;
        case kSourceLba:
            what = Format("boots %u sector(s) from LBA %llu as %s", static_cast<unsigned>(e.sectorCount.get()),
                          static_cast<unsigned long long>(e.lba.get()), type.c_str());
            break;
        default: what = "source " + std::to_string(e.source) + " (unknown)"; break;
    }
    if (EntryDisk(e) != 0)
        what += "; on disk " + DiskName(EntryDisk(e)) +
                (EntrySwaps(e) ? ", swapped with hd0 (the booted system sees it as drive 0x80)" : "");
    if ((e.flags & kFlagActivate) && IsPrimaryPartition(e.partitionNumber)) what += "; makes partition " + std::to_string(e.partitionNumber) + " active";
    PrintLine("     " + what);
    if (e.flags & kFlagHide) {
        std::string hidden;
        for (unsigned n = 0; n < 16; ++n)
            if (e.hideMask.get() & (1u << n)) hidden += (hidden.empty() ? "" : ", ") + std::to_string(n);
        PrintLine("     hides partitions: " + (hidden.empty() ? std::string("none") : hidden));
    }
}

int RunShow(const CommandLine& line) {
    const std::string& path = line.operands[0];
    std::unique_ptr<Codepage> codepage;
    if (!OpenCodepageOption(line, codepage)) return kExitUsage;
    static LoaderImage image;
    std::uint16_t version = 0;
    if (!ReadMenuAt(path, line.SectorSize(), image, &version)) return kExitFailure;
    const LoaderHeader& h = image.sector0.header;
    PrintLine(path + ": TOLVIN loader " + FormatLoaderVersion(version));
    PrintSettings(h);
    PrintLine("entries:");
    const unsigned rows = MenuItemCount(h);
    for (unsigned i = 1; i < rows; ++i) PrintEntry(image, i, codepage.get());
    PrintLine(Format("  %u. next-device row, hotkey %s", rows, HotkeyText(image.entries[rows - 1].hotkey).c_str()));
    return kExitOk;
}

const CommandRegistration kShow{
    {"show", "DISK|FILE", 1, 1,
     {kSectorSizeOption,
      {"--codepage", "N", "the code page the item texts are written in (936 for a menu made by the Chinese "
                          "Windows program, ...)", nullptr, kCodepageOption.accepts, kCodepageOption.allowed}},
     "show the installed menu in words: its settings and every entry", &RunShow}};

}  // namespace

}  // namespace tolvin::cli
