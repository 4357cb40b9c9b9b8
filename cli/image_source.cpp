#include "cli/image_source.h"

#include "cli/command.h"

namespace tolvin::cli {

bool ReadImageAt(const std::string& path, InstalledImage& image, DiskGeometry& geometry) {
    IoStatus status;
    auto device = OpenSectorFile(path, status);
    if (!device) {
        PrintError("cannot open " + path + ": " + status.systemText);
        return false;
    }
    geometry = device->Geometry();
    if (geometry.totalSectors == 0) {
        PrintError(path + " holds less than one " + std::to_string(geometry.bytesPerSector) + "-byte sector");
        return false;
    }
    if (!ReadInstalledImage(*device, image, status)) {
        PrintError("cannot read sector 0 of " + path + ": " + status.systemText);
        return false;
    }
    return true;
}

}  // namespace tolvin::cli
