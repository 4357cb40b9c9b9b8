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
// half-written or missing file: the bytes go to a temporary file beside it
// (a name of its own, "<path>.<process>-<n>.tolvin-new", so that neither a
// second writer nor a leftover of a killed one is in the way), which then
// replaces the old file in one step; the folder is flushed after it. A write
// that stores fewer bytes than asked is a failure, and the old file stays as
// it was; the temporary file is removed on every failure.
bool ReplaceFileBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& systemText);

// As ReplaceFileBytes for a file that must not exist yet: the whole file
// appears under path in one step, or nothing does. When path exists (also
// when it is taken in the meantime), it is left alone and `existed` is set.
bool CreateFileBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& systemText,
                     bool& existed);

// Makes the folder and the missing folders above it, flushing each parent
// after a folder is made in it, so that a file created inside survives a
// crash. False (with the system's text) when a folder cannot be made.
bool MakeFolders(const std::string& folder, std::string& systemText);

}  // namespace tolvin
