// Small text helpers shared by every layer.
#pragma once

#include <string>

namespace tolvin {

// The text up to and including its last character above a blank (code 0x21
// or more; bytes 0x80 and up count as characters); leading blanks stay.
// A text of only spaces and control characters gives an empty text.
std::string CutTrailingBlanks(const std::string& text);

}  // namespace tolvin
