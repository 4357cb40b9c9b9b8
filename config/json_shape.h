// What a configuration's JSON text must be before its keys are read: one
// document and nothing after it (no NUL byte, no second value, no garbage),
// no key twice in one object, and no deeper nesting than a configuration
// ever needs, so that no text can exhaust the reader's stack.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/texts.h"

namespace tolvin {

// Objects and lists inside each other; a configuration needs four.
inline constexpr std::size_t kMaxJsonDepth = 16;

// Refuses the text, naming the place: kTextConfigNotJson (with the line and
// column, or the parser's words), kTextConfigDuplicateKey or
// kTextConfigTooDeep (with the key's path, "entries[0].text" style).
Failure CheckJsonShape(std::string_view text);

}  // namespace tolvin
