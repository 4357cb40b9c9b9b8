#include "disk/disk_list.h"

#include "common/text_helpers.h"
#include "disk/disk_text.h"
#include "disk/sector_device.h"

namespace tolvin {

std::string BusTypeName(std::uint32_t busType) {
    static const char* const kNames[] = {"Unknown", "SCSI",  "ATAPI", "ATA",   "1394", "SSA",
                                         "Fibre",   "USB",   "RAID",  "iSCSI", "SAS",  "SATA"};
    return busType < std::size(kNames) ? kNames[busType] : "Unknown";
}

std::string ModelText(const std::string& vendor, const std::string& product) {
    std::string model = CutTrailingBlanks(vendor + product);
    if (model.size() > kMaxModelBytes) model = CutTrailingBlanks(model.substr(0, kMaxModelBytes));
    return model;
}

std::string FormatDiskLine(const std::string& bus, const std::string& model, const std::string& size,
                           const std::string& places) {
    std::string line = bus + ": " + model + " (" + size;
    if (!places.empty()) line += ", " + places;
    return line + ")";
}

std::string FormatImageLine(const std::string& path, std::uint64_t sectors) {
    // Either kind of separator: the Windows program is given Windows paths, the tests Unix ones.
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return "File: " + name + " (" + FormatDiskSize(sectors, kImageBytesPerSector, false) + ")";
}

std::vector<DiskLine> ImageDiskLines(const std::vector<std::string>& paths, Language language,
                                     std::vector<UnopenedImage>* unopened) {
    std::vector<DiskLine> lines;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        IoStatus status;
        const auto device = OpenSectorFile(paths[i], status, kImageBytesPerSector);
        if (!device) {
            if (unopened) unopened->push_back({paths[i], IoStatusText(status, language)});
            continue;
        }
        lines.push_back({kFirstImageDiskNumber + static_cast<std::uint32_t>(i), paths[i],
                         FormatImageLine(paths[i], device->Geometry().totalSectors)});
    }
    return lines;
}

}  // namespace tolvin
