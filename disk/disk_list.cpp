#include "disk/disk_list.h"

#include "common/text_helpers.h"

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

}  // namespace tolvin
