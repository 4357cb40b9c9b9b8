#include "disk/sector_device.h"

namespace tolvin {

std::string ImageSizeProblem(std::uint64_t bytes, std::uint32_t bytesPerSector) {
    const std::string sector = std::to_string(bytesPerSector) + "-byte sector";
    if (bytes < bytesPerSector)
        return "the file is " + std::to_string(bytes) + " bytes long: it holds less than one " + sector;
    return "the file is " + std::to_string(bytes) + " bytes long: not a whole number of " + sector + "s";
}

}  // namespace tolvin
