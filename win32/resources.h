// The program's own resources: raw data (the boot programs) and the lists
// kept in the string table.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tolvin::win32 {

// Copies raw-data resource id into destination; returns its size, or 0 after
// showing "Invalid resource data!" when it is missing or does not fit capacity.
std::uint32_t CopyRcdataResource(int id, void* destination, std::uint32_t capacity);

// Adds the items of string-table list stringId (items ended by NUL) to combo
// box comboId of dialog, in list order; maxCount 0 adds them all.
void FillComboFromStringList(int stringId, HWND dialog, int comboId, unsigned maxCount);

}  // namespace tolvin::win32
