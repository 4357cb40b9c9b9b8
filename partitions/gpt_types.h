// Names of GPT partition types: the common name of the well-known types, the
// GUID's text for the others.
#pragma once

#include <string>

#include "partitions/gpt_layout.h"

namespace tolvin {

// "C12A7328-F81F-11D2-BA4B-00A0C93EC93B": the first three fields as stored
// little-endian, the last eight bytes in order; upper-case hex digits.
std::string GuidText(const GptGuid& guid);

// "EFI system", "BIOS boot", "Microsoft basic data", "Linux file system",
// "Linux swap", ...; GuidText for a type not in the table.
std::string GptTypeName(const GptGuid& type);

bool IsUnusedGptType(const GptGuid& type);
bool IsBiosBootType(const GptGuid& type);

}  // namespace tolvin
