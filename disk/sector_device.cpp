#include "disk/sector_device.h"

#include "common/text_helpers.h"

namespace tolvin {

std::string IoStatusText(const IoStatus& status, Language language) {
    if (status.reason.failed()) return FailureText(status.reason, language);
    return CutTrailingBlanks(status.systemText);
}

Failure ImageSizeProblem(std::uint64_t bytes, std::uint32_t bytesPerSector) {
    const std::string sector = std::to_string(bytesPerSector);
    if (bytes == 1) return {kTextImageOneByte, sector};
    const TextId text = bytes < bytesPerSector ? kTextImageShorterThanSector : kTextImageNotWholeSectors;
    return {text, std::to_string(bytes), sector, {}};
}

}  // namespace tolvin
