// Makes the seed corpora of the fuzz targets from real data:
//   tolvin_fuzz_seeds OUT_DIR FIXTURE_DIR RESOURCE_DIR
// partitions/  the sectors that listing the partitions and reading an
//              installed image read from each 512-byte-sector fixture disk
//              (made by the real tools), and from a disk with the loader
// image-file/  saved images: the shipped one and each older layout
// bmp/         the default menu pictures
// json-config/ the shipped image and the older layouts as JSON configurations
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boot/blobs.h"
#include "config/installed_image.h"
#include "config/item_text.h"
#include "config/json_config.h"
#include "graphics/default_pictures.h"
#include "partitions/partition_list.h"
#include "tests/fuzz/quiet_reporter.h"
#include "tests/fuzz/sector_map.h"

namespace fs = std::filesystem;
using namespace tolvin;

namespace {

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the configurator reads of a disk, as a seed.
std::vector<std::uint8_t> DiskSeed(SectorDevice& device) {
    auto owned = std::make_unique<fuzz::RecordingDevice>(device);
    fuzz::RecordingDevice& recorder = *owned;
    fuzz::QuietReporter reporter;
    TargetDisk disk;
    disk.devicePath = "seed";
    disk.device = std::move(owned);
    ReadDiskGeometry(disk);
    DiskIo io{disk, reporter};
    ListPartitions(io);
    InstalledImage image;
    IoStatus status;
    ReadInstalledImage(*disk.device, image, status);
    return recorder.Seed();
}

// A disk image in memory holding a saved image at LBA 0 (auxLba 1).
class BytesDevice final : public SectorDevice {
public:
    explicit BytesDevice(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        if ((lba + count) * 512 > bytes_.size()) return IoStatus::Failure(22, "beyond the end");
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(lba * 512), count * 512,
                    static_cast<std::uint8_t*>(buffer));
        return IoStatus::Success();
    }
    IoStatus Write(std::uint64_t, const void*, std::uint32_t) override { return IoStatus::Failure(30, "read-only"); }
    DiskGeometry Geometry() const override { return {255, 63, 512, bytes_.size() / 512}; }

private:
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> ShippedImageBytes(unsigned itemCount) {
    static LoaderImage image;
    LayOutShippedImage(image);
    image.sector0.header.itemCount = static_cast<std::uint8_t>(itemCount);
    image.sector0.mbrTail.bootSignature = {0x55, 0xAA};
    return {image.bytes(), image.bytes() + ImageLength(itemCount)};
}

// An image of an older layout with its header, one entry and one item.
std::vector<std::uint8_t> OldImageBytes(std::uint16_t version) {
    const ImageLayout layout = *LayoutForVersion(version);
    std::vector<std::uint8_t> bytes(layout.firstItemOffset + 2 * 512, 0);
    std::copy_n(kLoaderSignature, sizeof kLoaderSignature, bytes.begin() + 2);
    bytes[0x13] = static_cast<std::uint8_t>(version >> 8);
    bytes[0x14] = static_cast<std::uint8_t>(version);
    PutLe16(&bytes[layout.headerOffset + 0], 512);
    PutLe64(&bytes[layout.headerOffset + 2], 1);
    bytes[layout.headerOffset + 10] = 3;
    std::copy_n("NTLDR", 6, bytes.begin() + layout.entryTableOffset + layout.entryFileNameOffset);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tolvin_fuzz_seeds OUT_DIR FIXTURE_DIR RESOURCE_DIR\n");
        return 2;
    }
    const fs::path out = argv[1], fixtures = argv[2], resources = argv[3];
    for (const char* corpus : {"partitions", "image-file", "bmp", "json-config"}) fs::create_directories(out / corpus);

    for (const char* name : {"base-mbr.img", "boot-parts.img", "boot-blank.img", "parts-primary.img",
                             "parts-logical.img", "parts-fat32-chs.img", "fileload-disk.img", "gpt-parts.img",
                             "gpt-hybrid.img"}) {
        IoStatus status;
        auto device = OpenSectorFile((fixtures / name).string(), status);
        if (!device) {
            std::fprintf(stderr, "tolvin_fuzz_seeds: %s: %s\n", name, status.systemText.c_str());
            return 1;
        }
        WriteFile(out / "partitions" / (std::string(name) + ".seed"), DiskSeed(*device));
    }
    BytesDevice installed(ShippedImageBytes(4));
    WriteFile(out / "partitions" / "installed.seed", DiskSeed(installed));

    WriteFile(out / "image-file" / "shipped-2.bin", ShippedImageBytes(2));
    WriteFile(out / "image-file" / "shipped-9.bin", ShippedImageBytes(9));
    for (std::uint16_t version : {0x0103, 0x0104, 0x0105, 0x0106, 0x0200})
        WriteFile(out / "image-file" / ("v" + std::to_string(version) + ".bin"), OldImageBytes(version));

    for (std::uint16_t version : {0x0103, 0x0200}) {
        static LoaderImage converted;
        ConvertInstalledImage(InstalledImageFromBytes(OldImageBytes(version)), converted);
        const std::string json = ConfigToJson(converted, *OpenCodepage(GuessedCodepage(converted)));
        WriteFile(out / "json-config" / ("v" + std::to_string(version) + ".json"), {json.begin(), json.end()});
    }
    {
        static LoaderImage shipped;
        LayOutShippedImage(shipped);
        const std::string json = ConfigToJson(shipped, *OpenCodepage(kCodepageWestern));
        WriteFile(out / "json-config" / "shipped.json", {json.begin(), json.end()});
    }
    for (const auto& entry : fs::directory_iterator(resources))
        if (entry.path().extension() == ".bmp") fs::copy_file(entry.path(), out / "bmp" / entry.path().filename(),
                                                              fs::copy_options::overwrite_existing);
    return 0;
}
