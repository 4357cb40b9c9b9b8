// Lays out a LoaderImage for a boot test and places it on a disk image.
//
//   tolvin_e2e_compose DISK [--file OUT] [--sector0-only] [name=value ...]
//
// The image starts as the shipped loader code (LoaderCodeBlob) with the
// shipped header, the digit glyphs, synthetic picture cells (every cell and
// colour different, so that a screen shows which cell went where) and empty
// entries. Each name=value then sets one field:
//   header fields by their names: heads, sectorsPerTrack, bytesPerSector,
//     auxLba, itemCount, highlightMode, highlightBackground, highlightForeground,
//     autoBoot, timeoutTicks, menuX, menuY, hideMenu, hotkeySelectsOnly,
//     sectorsPerRead, defaultEntry, lastSelected
//   entry fields as entryN.field (N = 1..10): partitionNumber, flags, source,
//     bootType, hotkey, sectorCount, lba, hideMask, fileName
//   digits=zero   a DigitGlyphs record of zeros
// Numbers are decimal or 0x-hexadecimal. The disk's own signature and partition
// table are copied into sector 0, as the configurator does. The image is then
// written where PlanPlacement puts it (sector 0 alone with --sector0-only), and
// with --file the first ImageLength bytes are also saved as a chain-loadable file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "boot/blobs.h"
#include "config/loader_image.h"
#include "disk/sector_device.h"
#include "tests/support/install_image.h"

namespace {

using namespace tolvin;

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "tolvin_e2e_compose: %s\n", text.c_str());
    std::exit(1);
}

std::uint64_t Number(const std::string& name, const std::string& text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != 0) Fail("not a number for " + name + ": " + text);
    return value;
}

// Cell c of record r gets rows that differ from every other cell's.
void FillSyntheticCells(std::uint8_t* cells, std::size_t count, unsigned record) {
    for (std::size_t c = 0; c < count; ++c) {
        for (std::size_t row = 0; row < 16; ++row) {
            const unsigned v = (record * 37 + static_cast<unsigned>(c) * 11 + static_cast<unsigned>(row) * 5) & 0xFF;
            std::uint8_t bits = static_cast<std::uint8_t>(v ^ (v << 3) ^ 0x5A);
            if (row == 0) bits = static_cast<std::uint8_t>(0x80 | c);   // never blank, never all alike
            cells[c * 16 + row] = bits;
        }
    }
}

void FillSyntheticColours(std::uint8_t* colours, std::size_t count, unsigned record) {
    for (std::size_t c = 0; c < count; ++c)
        colours[c] = static_cast<std::uint8_t>(1 + (record * 5 + c) % 15);   // 1..15, never black
}

void ComposeDefaults(LoaderImage& image) {
    std::memset(image.bytes(), 0, sizeof image);
    const auto code = LoaderCodeBlob();
    std::memcpy(image.bytes(), code.data(), code.size());
    const auto digits = DigitGlyphsBlob();
    std::memcpy(&image.digits, digits.data(), digits.size());
    FillSyntheticCells(image.title.glyphs[0].rows.data(), kRowCells, 1);
    FillSyntheticColours(image.title.colours.data(), kRowCells, 1);
    FillSyntheticCells(image.separator.glyphs[0].rows.data(), kRowCells, 2);
    FillSyntheticColours(image.separator.colours.data(), kRowCells, 2);
    FillSyntheticCells(image.footer.glyphs[0].rows.data(), kRowCells, 3);
    FillSyntheticColours(image.footer.colours.data(), kRowCells, 3);
    for (unsigned i = 0; i < kMaxOsEntries; ++i) {
        MenuItemRecord& item = image.items[i];
        FillSyntheticCells(item.glyphs[0].rows.data(), kItemCells, 10 + i);
        FillSyntheticColours(item.colours.data(), kItemCells, 10 + i);
    }
}

void SetHeaderField(LoaderHeader& h, const std::string& name, std::uint64_t v) {
    const std::map<std::string, std::uint8_t*> bytes = {
        {"itemCount", &h.itemCount},         {"highlightMode", &h.highlightMode},
        {"highlightBackground", &h.highlightBackground}, {"highlightForeground", &h.highlightForeground},
        {"autoBoot", &h.autoBoot},           {"menuX", &h.menuX},
        {"menuY", &h.menuY},                 {"hideMenu", &h.hideMenu},
        {"hotkeySelectsOnly", &h.hotkeySelectsOnly}, {"defaultEntry", &h.defaultEntry},
        {"lastSelected", &h.lastSelected}};
    if (auto it = bytes.find(name); it != bytes.end()) {
        *it->second = static_cast<std::uint8_t>(v);
        return;
    }
    if (name == "heads") h.heads = v;
    else if (name == "sectorsPerTrack") h.sectorsPerTrack = v;
    else if (name == "bytesPerSector") h.bytesPerSector = v;
    else if (name == "auxLba") h.auxLba = v;
    else if (name == "timeoutTicks") h.timeoutTicks = v;
    else if (name == "sectorsPerRead") h.sectorsPerRead = v;
    else Fail("unknown setting " + name);
}

void SetEntryField(BootEntry& e, const std::string& field, const std::string& text) {
    if (field == "fileName") {
        if (text.size() > kFileNameMaxChars) Fail("fileName longer than 29 characters");
        e.fileName.fill(0);
        std::memcpy(e.fileName.data(), text.data(), text.size());
        return;
    }
    const std::uint64_t v = Number(field, text);
    if (field == "partitionNumber") e.partitionNumber = static_cast<std::uint8_t>(v);
    else if (field == "flags") e.flags = static_cast<std::uint8_t>(v);
    else if (field == "source") e.source = static_cast<std::uint8_t>(v);
    else if (field == "bootType") e.bootType = static_cast<std::uint8_t>(v);
    else if (field == "hotkey") e.hotkey = v;
    else if (field == "sectorCount") e.sectorCount = v;
    else if (field == "lba") e.lba = v;
    else if (field == "hideMask") e.hideMask = v;
    else Fail("unknown entry field " + field);
}

void ApplySetting(LoaderImage& image, const std::string& setting) {
    const auto eq = setting.find('=');
    if (eq == std::string::npos) Fail("expected name=value: " + setting);
    const std::string name = setting.substr(0, eq);
    const std::string value = setting.substr(eq + 1);
    if (name == "digits") {
        if (value != "zero") Fail("digits=zero is the only digits setting");
        std::memset(&image.digits, 0, sizeof image.digits);
    } else if (name.rfind("entry", 0) == 0) {
        const auto dot = name.find('.');
        if (dot == std::string::npos) Fail("expected entryN.field: " + name);
        const std::uint64_t n = Number(name, name.substr(5, dot - 5));
        if (n < 1 || n > kEntryTableSlots) Fail("entry number out of 1..10: " + name);
        SetEntryField(image.entries[n - 1], name.substr(dot + 1), value);
    } else {
        SetHeaderField(image.sector0.header, name, Number(name, value));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) Fail("usage: tolvin_e2e_compose DISK [--file OUT] [--sector0-only] [name=value ...]");
    const std::string diskPath = argv[1];
    std::string filePath;
    bool sector0Only = false;
    static LoaderImage image;
    ComposeDefaults(image);
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--file" && i + 1 < argc) filePath = argv[++i];
        else if (arg == "--sector0-only") sector0Only = true;
        else ApplySetting(image, arg);
    }

    IoStatus status;
    auto disk = OpenSectorFile(diskPath, status);
    if (!disk) Fail("cannot open " + diskPath + ": " + status.systemText);
    if (const auto error = test::TakeMbrTail(*disk, image); !error.empty()) Fail(error + " of " + diskPath);
    if (!filePath.empty())
        if (const auto error = test::SaveImageFile(filePath, image); !error.empty()) Fail(error);
    if (sector0Only) {
        if (!disk->Write(0, image.bytes(), 1)) Fail("cannot write sector 0 of " + diskPath);
        return 0;
    }
    if (const auto error = test::WritePlacedImage(*disk, image); !error.empty()) Fail(error);
    return 0;
}
