// Whole files of the user's: a saved loader image, a configuration, a backup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvin {

// Reads a whole regular file of 1 to capacity bytes. False (with the system's
// text, or an empty text for a size out of range) when it cannot be opened,
// is no regular file, is empty or larger than capacity, or cannot be read whole.
bool ReadFileBytes(const std::string& path, std::size_t capacity, std::vector<std::uint8_t>& bytes,
                   std::string& systemText);

// Writes bytes as the whole new content of path without ever leaving a
// half-written or missing file: the bytes go to a temporary file beside it,
// which then replaces the old file in one step. A write that stores fewer
// bytes than asked is a failure, and the old file stays as it was.
bool ReplaceFileBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& systemText);

}  // namespace tolvin
