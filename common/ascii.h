// ASCII-only text helpers for on-disk names and signatures, which are compared
// byte by byte whatever the user's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvin {

inline constexpr unsigned char AsciiLower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

// True when the n bytes at bytes equal the first n characters of text,
// letter case of A..Z ignored.
inline bool EqualsIgnoringAsciiCase(const std::uint8_t* bytes, const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (AsciiLower(bytes[i]) != AsciiLower(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// In place: a..z become A..Z; other bytes stay (as file names are stored).
inline void UpperCaseAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
}

}  // namespace tolvin
