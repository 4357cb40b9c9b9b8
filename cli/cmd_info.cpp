// tolvin info FILE|DEVICE: what sector 0 holds, and the settings and entries
// of an installed loader.
#include <algorithm>
#include <cstdio>
#include <string>

#include "boot/blobs.h"
#include "cli/command.h"
#include "cli/image_source.h"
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

void PrintPartitionTable(const MbrTail& tail) {
    std::printf("disk signature: %08X\n", static_cast<unsigned>(tail.diskSignature.get()));
    for (int i = 0; i < 4; ++i) {
        const PartitionEntry& p = tail.partitions[static_cast<std::size_t>(i)];
        if (p.type == 0) continue;
        std::printf("partition slot %d: type 0x%02X%s, first LBA %u, %u sectors\n", i, p.type,
                    p.status == 0x80 ? " (active)" : "", static_cast<unsigned>(p.lbaFirst.get()),
                    static_cast<unsigned>(p.sectorCount.get()));
    }
}

void PrintHeader(const LoaderHeader& h, bool hasGeometry) {
    for (const FieldInfo& field : HeaderFields()) {
        if (!hasGeometry && field.offset < offsetof(LoaderHeader, bytesPerSector)) continue;
        const auto value = static_cast<unsigned long long>(GetField(&h, field));
        const std::string name(field.name);
        if (field.show == FieldShow::Hex2)
            std::printf("  %-20s 0x%02llX\n", name.c_str(), value);
        else
            std::printf("  %-20s %llu\n", name.c_str(), value);
    }
}

void PrintEntries(const InstalledImage& image, const LoaderHeader& h) {
    const ImageLayout& layout = *image.layout;
    const unsigned rows = MenuItemCount(h);
    if (rows != h.itemCount)
        std::printf("itemCount %u is outside %zu..%zu; showing the entries of %u rows\n", h.itemCount, kMinItemCount,
                    kMaxItemCount, rows);
    if (image.bytes.size() < layout.entryTableOffset + (rows - 1) * layout.entryBytes) {
        std::printf("entries: not readable\n");
        return;
    }
    std::printf("entries (%u, and the next-device row):\n", rows - 1);
    for (unsigned i = 1; i < rows; ++i) {
        const BootEntry e = EntryOf(image.bytes.data(), layout, i);
        std::printf("  %u: partition %u, flags 0x%02X, source %u (%s), bootType %u (%s), hotkey 0x%04X, "
                    "sectorCount %u, lba %llu, hideMask 0x%04X, fileName \"%s\"\n",
                    i, e.partitionNumber, e.flags, e.source, BootSourceName(e.source), e.bootType,
                    BootTypeName(e.bootType).c_str(), e.hotkey.get(), e.sectorCount.get(),
                    static_cast<unsigned long long>(e.lba.get()), e.hideMask.get(), FileNameText(e).c_str());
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
        std::printf("%d  %-17s %5zu bytes  crc32 %08X\n", blob.resource, blob.name, blob.bytes.size(),
                    static_cast<unsigned>(Crc32(blob.bytes.data(), blob.bytes.size())));
    }
    return kExitOk;
}

int RunInfo(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--blobs") return PrintBlobs();
    if (args.size() != 1) {
        PrintError("usage: tolvin info FILE|DEVICE | tolvin info --blobs");
        return kExitUsage;
    }
    const std::string& path = args[0];
    DiskGeometry g;
    InstalledImage image;
    if (!ReadImageAt(path, image, g)) return kExitFailure;

    std::printf("%s: %llu sectors of %u bytes\n", path.c_str(), static_cast<unsigned long long>(g.totalSectors),
                g.bytesPerSector);
    const auto sector0 = LoadLayout<LoaderBootSector>(image.sector0.data());
    std::printf("boot program: %s\n", BootProgramName(IdentifyBootProgram(image.sector0.data(), image.version)));
    std::printf("loader: %s\n", image.version ? "installed" : "none");
    std::printf("version: %s\n", FormatLoaderVersion(image.version).c_str());
    if (sector0.mbrTail.bootSignature[0] == 0x55 && sector0.mbrTail.bootSignature[1] == 0xAA)
        PrintPartitionTable(sector0.mbrTail);
    else
        std::printf("sector 0 has no boot signature\n");
    if (image.version == 0) return kExitOk;
    if (!image.layout) {
        std::printf("settings: not shown (%s)\n", FailureText(image.dataProblem).c_str());
        return kExitOk;
    }
    const LoaderHeader header = HeaderOf(image.bytes.data(), *image.layout);
    std::printf("header:\n");
    PrintHeader(header, image.layout->headerBytes == sizeof(LoaderHeader));
    std::printf("image data: %s\n", image.contiguous ? "follows sector 0" : "at auxLba");
    if (image.dataProblem.failed()) {
        std::printf("entries: not shown (%s)\n", FailureText(image.dataProblem).c_str());
        return kExitOk;
    }
    PrintEntries(image, header);
    return kExitOk;
}

const CommandRegistration kInfo{{"info", "info FILE|DEVICE | info --blobs",
                                 "show the loader installed in sector 0, its settings and entries; "
                                 "--blobs: the embedded boot programs",
                                 &RunInfo}};

}  // namespace

}  // namespace tolvin::cli
