// ANSI code pages (1252, 936, ...): the bytes that the loader image stores
// for item texts and that FAT volume labels are written in. Inside the
// program every text is UTF-8; a converter turns bytes of one code page into
// UTF-8 and back. Linux: the C library's iconv ("CP<N>"); Windows:
// MultiByteToWideChar and WideCharToMultiByte.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvin {

class Codepage {
public:
    virtual ~Codepage() = default;
    virtual unsigned Number() const = 0;
    // The text in UTF-8, or nothing when its bytes are no text of the code page.
    virtual std::optional<std::string> ToUtf8(std::string_view bytes) const = 0;
    // The bytes of a UTF-8 text, or nothing when the code page lacks one of
    // its characters (never a substitute such as '?' or a "best fit").
    virtual std::optional<std::string> FromUtf8(std::string_view text) const = 0;
};

// A converter of the code page, or null when this system does not know it.
std::unique_ptr<Codepage> OpenCodepage(unsigned number);

}  // namespace tolvin
