// The common open and save dialogs, and reading and writing a whole file.
#pragma once

#include <cstdint>

namespace tolvin::win32 {

// filter: pairs of description and pattern, each NUL-terminated, ending in an
// extra NUL. defaultExtension may be null. path receives the chosen name.
// True when a file was chosen and exists.
bool AskOpenFileName(const char* filter, const char* defaultExtension, char* path, std::uint32_t pathSize);
// True when a name was chosen (the dialog has asked before naming an existing
// file). The old file stays until WriteWholeFile has the new one in place.
bool AskSaveFileName(const char* filter, const char* defaultExtension, char* path, std::uint32_t pathSize);

// Reads the whole file into buffer. Fails when the file cannot be opened, is
// empty, is larger than capacity, or cannot be read in full; bytes of the
// buffer beyond the file's length keep what they held. size (if given)
// receives the file's length.
bool ReadWholeFile(const char* name, void* buffer, std::uint32_t capacity, std::uint32_t* size = nullptr);

// Writes bytes as the whole new content of name. The bytes go to a temporary
// file beside it first, which then replaces the old file; on any failure,
// including a write that stores fewer bytes than asked, the old file is left
// as it was and no temporary file remains.
bool WriteWholeFile(const char* name, const void* bytes, std::uint32_t size);

}  // namespace tolvin::win32
