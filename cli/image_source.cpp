#include "cli/image_source.h"

#include "cli/command.h"

namespace tolvin::cli {

bool ReadImageAt(const std::string& path, std::uint32_t bytesPerSector, InstalledImage& image, DiskGeometry& geometry) {
    IoStatus status;
    auto device = OpenSectorFile(path, status, bytesPerSector);
    if (!device) {
        PrintError("cannot open " + path + ": " + IoStatusText(status, Language::English));
        return false;
    }
    geometry = device->Geometry();
    if (geometry.totalSectors == 0) {
        PrintError(path + " holds less than one " + std::to_string(geometry.bytesPerSector) + "-byte sector");
        return false;
    }
    if (!ReadInstalledImage(*device, image, status)) {
        PrintError("cannot read sector 0 of " + path + ": " + IoStatusText(status, Language::English));
        return false;
    }
    return true;
}

bool ReadMenuAt(const std::string& path, std::uint32_t bytesPerSector, LoaderImage& image, std::uint16_t* version) {
    DiskGeometry geometry;
    InstalledImage installed;
    if (!ReadImageAt(path, bytesPerSector, installed, geometry)) return false;
    if (!IsLoaderInstalled(installed.version)) {
        PrintError(path + " has no loader installed");
        return false;
    }
    if (!installed.layout || installed.dataProblem.failed()) {
        PrintError("cannot read the menu of " + path + ": " +
                   (installed.dataProblem.failed() ? FailureText(installed.dataProblem) : std::string("unknown layout")));
        return false;
    }
    ConvertInstalledImage(installed, image);
    if (version) *version = installed.version;
    return true;
}

}  // namespace tolvin::cli
