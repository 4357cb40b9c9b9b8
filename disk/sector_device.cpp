#include "disk/sector_device.h"

#include "common/text_helpers.h"

namespace tolvin {

std::string ImageSizeProblem(std::uint64_t bytes, std::uint32_t bytesPerSector) {
    const std::string sector = std::to_string(bytesPerSector) + "-byte sector";
    const std::string length = "the file is " + CountText(bytes, "byte", "bytes") + " long: ";
    if (bytes < bytesPerSector) return length + "it holds less than one " + sector;
    return length + "not a whole number of " + sector + "s";
}

}  // namespace tolvin
