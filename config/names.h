// Names of the values that the image stores as numbers, as the front ends
// show them: boot sources, boot types and the program found in sector 0.
#pragma once

#include <cstdint>
#include <string>

#include "app/texts.h"

namespace tolvin {

// "from PBR", "from a file", "from LBA"; "unknown" for any other value.
const char* BootSourceName(std::uint8_t source);

// The boot type's name from the boot-type list of the string table
// ("PBR or PBR file" ... "General"); "unknown" past its end.
std::string BootTypeName(std::uint8_t bootType, Language language = Language::English);

// What kind of program a sector 0 carries in front of its partition table.
enum class BootProgram { Loader, ConventionalMbr, Empty, Other };
// sector0 holds 512 bytes; version is its DetectLoaderVersion.
BootProgram IdentifyBootProgram(const std::uint8_t* sector0, std::uint16_t version);
// "TOLVIN loader", "conventional MBR", "none (the boot code area is empty)", "another program".
const char* BootProgramName(BootProgram program);

}  // namespace tolvin
