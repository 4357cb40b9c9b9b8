#include "disk/file_identity.h"

namespace tolvin {

bool SameFileOrDevice(const std::string& a, const std::string& b) {
    const auto first = IdentifyFile(a);
    if (!first) return false;
    const auto second = IdentifyFile(b);
    return second && *first == *second;
}

Failure CheckOutputIsNotDisk(const std::string& output, const std::string& diskPath) {
    if (SameFileOrDevice(output, diskPath)) return {kTextOutputIsDisk, output};
    return {};
}

}  // namespace tolvin
