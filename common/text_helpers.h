// Small text helpers shared by every layer.
#pragma once

#include <cstdint>
#include <string>

namespace tolvin {

// The text up to and including its last character above a blank (code 0x21
// or more; bytes 0x80 and up count as characters); leading blanks stay.
// A text of only spaces and control characters gives an empty text.
std::string CutTrailingBlanks(const std::string& text);

// A count and its noun in the right number: "1 entry", "2 entries", "0 entries".
std::string CountText(std::uint64_t count, const char* one, const char* many);

// The value of a run of decimal digits, modulo 2^32; "" gives 0.
std::uint32_t ParseDecimal(const std::string& digits);

}  // namespace tolvin
