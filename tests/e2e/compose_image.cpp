// Lays out a LoaderImage for a boot test and places it on a disk image.
//
//   tolvin_e2e_compose DISK [--file OUT] [--sector0-only] [name=value ...]
//   tolvin_e2e_compose DISK --defaults
//
// With --defaults the configurator's first install runs instead: the default
// configuration built from the disk's partition list, stored and installed
// as the configuration dialog's Write to Disk does it.
//
// The image starts as the shipped loader code (LoaderCodeBlob) with the
// shipped header, the digit glyphs, synthetic picture cells (every cell and
// colour different, so that a screen shows which cell went where) and empty
// entries. Each name=value then sets one field:
//   header fields by their names in the field table (heads ... lastSelected)
//   entry fields as entryN.field (N = 1..10), field a name of the entry table
//     (partitionNumber ... fileName)
//   digits=zero   a DigitGlyphs record of zeros
// Numbers are decimal or 0x-hexadecimal. The disk's own signature and partition
// table are copied into sector 0, as the configurator does. The image is then
// installed through the configurator's own install (sector 0 alone with
// --sector0-only), and with --file the first ImageLength bytes are also saved
// as a chain-loadable file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "config/config_session.h"
#include "config/field_table.h"
#include "config/image_install.h"
#include "config/loader_image.h"
#include "disk/target_disk.h"
#include "graphics/canvas_menu_look.h"
#include "partitions/partition_list.h"
#include "tests/support/recording_reporter.h"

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
    LayOutShippedImage(image);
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

// Sets a field of a header or entry record by its name in the field table.
void SetRecordField(void* record, std::span<const FieldInfo> fields, const std::string& name,
                    const std::string& value) {
    const FieldInfo* field = FindField(fields, name);
    if (!field) Fail("unknown field " + name);
    if (field->kind == FieldKind::Text) {
        if (value.size() > field->max) Fail(name + " longer than " + std::to_string(field->max) + " characters");
        auto* bytes = static_cast<std::uint8_t*>(record) + field->offset;
        std::memset(bytes, 0, field->width);
        std::memcpy(bytes, value.data(), value.size());
        return;
    }
    SetField(record, *field, Number(name, value));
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
        SetRecordField(&image.entries[n - 1], EntryFields(), name.substr(dot + 1), value);
    } else {
        SetRecordField(&image.sector0.header, HeaderFields(), name, value);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) Fail("usage: tolvin_e2e_compose DISK [--file OUT] [--sector0-only] [name=value ...]");
    const std::string diskPath = argv[1];
    std::string filePath;
    bool sector0Only = false;
    bool defaults = false;
    static LoaderImage image;
    ComposeDefaults(image);
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--file" && i + 1 < argc) filePath = argv[++i];
        else if (arg == "--sector0-only") sector0Only = true;
        else if (arg == "--defaults") defaults = true;
        else ApplySetting(image, arg);
    }

    test::RecordingReporter reporter;
    TargetDisk target;
    DiskIo io{target, reporter};
    io.systemTextSeparator = " ";
    auto failWithReports = [&](const std::string& what) {
        for (const std::string& error : reporter.errors) std::fprintf(stderr, "tolvin_e2e_compose: %s\n", error.c_str());
        Fail(what + " " + diskPath);
    };
    if (!SelectTargetDisk(io, diskPath)) failWithReports("cannot open");
    if (defaults) {
        PreviewCanvas canvas;
        if (!CreatePreviewCanvas(canvas, Language::English, reporter)) failWithReports("cannot draw the menu for");
        CanvasMenuLook look(canvas, reporter);
        ConfigSession session;
        const std::vector<ListedPartition> partitions = ListPartitions(io);
        ReadConfigFromDisk(session, {io, partitions, look});
        const bool installed =
            WriteConfigToDisk(session, io, ShowEntryControls(session, partitions), ShowHeaderControls(session));
        DestroyPreviewCanvas(canvas);
        if (!installed) failWithReports("cannot install the default configuration on");
        return 0;
    }
    if (!TakeMbrTail(io, image)) failWithReports("cannot read sector 0 of");
    if (!filePath.empty())
        if (const Failure failure = SaveImageFile(filePath, image); failure.failed()) Fail(FailureText(failure));
    if (sector0Only) {
        // Only the boot stage is under test: its auxiliary sectors are left as they are.
        if (!WriteSectors(io, 0, image.bytes(), 1)) failWithReports("cannot write sector 0 of");
        return 0;
    }
    if (!InstallImage(io, image)) failWithReports("cannot install the image on");
    return 0;
}
