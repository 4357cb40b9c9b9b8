// tolvin info FILE|DEVICE: what sector 0 holds, and the settings and entries
// of an installed loader.
#include <algorithm>
#include <cstdio>
#include <string>

#include "boot/blobs.h"
#include "cli/command.h"
#include "cli/image_source.h"
#include "cli/terminal_text.h"
#include "config/field_table.h"
#include "config/installed_image.h"
#include "config/names.h"
#include "graphics/png_writer.h"

namespace tolvin::cli {

namespace {

std::string FileNameText(const BootEntry& entry) {
    std::string name;
    for (char c : entry.fileName) {
        if (c == 0) break;
        name += c;
    }
    return name;
}

std::string NumberText(std::uint64_t value, FieldShow show) {
    const auto shown = static_cast<unsigned long long>(value);
    switch (show) {
        case FieldShow::Hex2: return Format("0x%02llX", shown);
        case FieldShow::Hex4: return Format("0x%04llX", shown);
        default: return Format("%llu", shown);
    }
}

// One entry as "name value" for each field of the entry table, in layout
// order; a source and a boot type carry their names too. The partition
// number keeps its short label, which listings have always shown.
std::string EntryText(const BootEntry& e) {
    std::string text;
    for (const FieldInfo& field : EntryFields()) {
        const bool partition = field.name == "partitionNumber";
        if (!text.empty()) text += ", ";
        text.append(partition ? std::string_view("partition") : field.name).append(" ");
        if (field.kind == FieldKind::Text) {
            text.append("\"").append(FileNameText(e)).append("\"");
            continue;
        }
        const std::uint64_t value = GetField(&e, field);
        text += NumberText(value, field.show);
        if (field.name == "source") text += std::string(" (") + BootSourceName(e.source) + ")";
        if (field.name == "bootType") text += " (" + BootTypeName(e.bootType) + ")";
    }
    return text;
}

void PrintPartitionTable(const MbrTail& tail) {
    PrintLine(Format("disk signature: %08X", static_cast<unsigned>(tail.diskSignature.get())));
    for (int i = 0; i < 4; ++i) {
        const PartitionEntry& p = tail.partitions[static_cast<std::size_t>(i)];
        if (p.type == 0) continue;
        PrintLine(Format("partition slot %d: type 0x%02X%s, first LBA %u, %u sectors", i, p.type,
                         p.status == 0x80 ? " (active)" : "", static_cast<unsigned>(p.lbaFirst.get()),
                         static_cast<unsigned>(p.sectorCount.get())));
    }
}

void PrintHeader(const LoaderHeader& h, bool hasGeometry) {
    for (const FieldInfo& field : HeaderFields()) {
        if (!hasGeometry && field.offset < offsetof(LoaderHeader, bytesPerSector)) continue;
        const std::string name(field.name);
        PrintLine(Format("  %-20s %s", name.c_str(), NumberText(GetField(&h, field), field.show).c_str()));
    }
}

void PrintEntries(const InstalledImage& image, const LoaderHeader& h) {
    const ImageLayout& layout = *image.layout;
    const unsigned rows = MenuItemCount(h);
    if (rows != h.itemCount)
        PrintLine(Format("itemCount %u is outside %zu..%zu; showing the entries of %u rows", h.itemCount,
                         kMinItemCount, kMaxItemCount, rows));
    if (image.bytes.size() < layout.entryTableOffset + (rows - 1) * layout.entryBytes) {
        PrintLine("entries: not readable");
        return;
    }
    PrintLine(Format("entries (%u, and the next-device row):", rows - 1));
    for (unsigned i = 1; i < rows; ++i) {
        PrintLine(Format("  %u: ", i) + EntryText(EntryOf(image.bytes.data(), layout, i)));
    }
}

// The boot programs embedded in this build: resource id, size and CRC-32.
int PrintBlobs() {
    struct Blob {
        int resource;
        const char* name;
        std::span<const std::uint8_t> bytes;
    };
    const Blob blobs[] = {{900, "loader code", LoaderCodeBlob()},
                          {901, "digit glyphs", DigitGlyphsBlob()},
                          {902, "conventional MBR", ConventionalMbrBlob()}};
    for (const Blob& blob : blobs) {
        PrintLine(Format("%d  %-17s %5zu bytes  crc32 %08X", blob.resource, blob.name, blob.bytes.size(),
                         static_cast<unsigned>(Crc32(blob.bytes.data(), blob.bytes.size()))));
    }
    return kExitOk;
}

int RunInfo(const CommandLine& line) {
    if (line.Has("--blobs") != line.operands.empty()) {
        PrintError("give either FILE|DEVICE or --blobs");
        return kExitUsage;
    }
    if (line.Has("--blobs")) return PrintBlobs();
    const std::string& path = line.operands[0];
    DiskGeometry g;
    InstalledImage image;
    if (!ReadImageAt(path, line.SectorSize(), image, g)) return kExitFailure;

    PrintLine(Format("%s: %llu sectors of %u bytes", path.c_str(), static_cast<unsigned long long>(g.totalSectors),
                     g.bytesPerSector));
    const auto sector0 = LoadLayout<LoaderBootSector>(image.sector0.data());
    PrintLine(std::string("boot program: ") + BootProgramName(IdentifyBootProgram(image.sector0.data(), image.version)));
    PrintLine(std::string("loader: ") + (image.version ? "installed" : "none"));
    PrintLine("version: " + FormatLoaderVersion(image.version));
    if (sector0.mbrTail.bootSignature[0] == 0x55 && sector0.mbrTail.bootSignature[1] == 0xAA)
        PrintPartitionTable(sector0.mbrTail);
    else
        PrintLine("sector 0 has no boot signature");
    if (!IsLoaderInstalled(image.version)) return kExitOk;
    if (!image.layout) {
        PrintLine("settings: not shown (" + FailureText(image.dataProblem) + ")");
        return kExitOk;
    }
    const LoaderHeader header = HeaderOf(image.bytes.data(), *image.layout);
    PrintLine("header:");
    PrintHeader(header, image.layout->headerBytes == sizeof(LoaderHeader));
    PrintLine(std::string("image data: ") + (image.contiguous ? "follows sector 0" : "at auxLba"));
    if (image.dataProblem.failed()) {
        PrintLine("entries: not shown (" + FailureText(image.dataProblem) + ")");
        return kExitOk;
    }
    PrintEntries(image, header);
    return kExitOk;
}

const CommandRegistration kInfo{
    {"info", "FILE|DEVICE", 0, 1,
     {kSectorSizeOption, {"--blobs", nullptr, "list the embedded boot programs instead: size and CRC-32"}},
     "show the loader installed in sector 0, its settings and entries", &RunInfo}};

}  // namespace

}  // namespace tolvin::cli
