#include "config/names.h"

#include <algorithm>

#include "boot/blobs.h"
#include "common/mbr_layout.h"
#include "config/loader_image.h"

namespace tolvin {

const char* BootSourceName(std::uint8_t source) {
    switch (source) {
        case kSourcePbr: return "from PBR";
        case kSourceFile: return "from a file";
        case kSourceLba: return "from LBA";
        default: return "unknown";
    }
}

std::string BootTypeName(std::uint8_t bootType, Language language) {
    const std::vector<std::string> names = TextList(kTextBootTypeList, language);
    return bootType < names.size() ? names[bootType] : "unknown";
}

BootProgram IdentifyBootProgram(const std::uint8_t* sector0, std::uint16_t version) {
    if (version) return BootProgram::Loader;
    const auto mbr = ConventionalMbrBlob();
    if (std::equal(sector0, sector0 + kMbrCodeLength, mbr.begin())) return BootProgram::ConventionalMbr;
    if (std::all_of(sector0, sector0 + kMbrCodeLength, [](std::uint8_t b) { return b == 0; })) return BootProgram::Empty;
    return BootProgram::Other;
}

const char* BootProgramName(BootProgram program) {
    switch (program) {
        case BootProgram::Loader: return "TOLVIN loader";
        case BootProgram::ConventionalMbr: return "conventional MBR";
        case BootProgram::Empty: return "none (the boot code area is empty)";
        case BootProgram::Other: break;
    }
    return "another program";
}

}  // namespace tolvin
