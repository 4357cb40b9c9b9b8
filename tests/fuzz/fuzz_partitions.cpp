// Fuzzes what the configurator reads from a disk's sectors: the partition
// table and its extended chain, the file-system probe, FAT labels and NTFS
// volume names, and an installed loader image of any version.
#include <memory>

#include "config/installed_image.h"
#include "partitions/partition_list.h"
#include "partitions/partition_walk.h"
#include "tests/fuzz/quiet_reporter.h"
#include "tests/fuzz/sector_map.h"

using namespace tolvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietReporter reporter;
    TargetDisk disk;
    disk.devicePath = "fuzz";
    disk.device = std::make_unique<fuzz::SectorMap>(data, size);
    ReadDiskGeometry(disk);
    DiskIo io{disk, reporter};
    ListPartitions(io);
    WalkPartitionTables(io);

    InstalledImage installed;
    IoStatus status;
    if (ReadInstalledImage(*disk.device, installed, status) && installed.layout) {
        static LoaderImage image;
        ConvertInstalledImage(installed, image);
    }
    return 0;
}
