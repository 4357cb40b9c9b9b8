// File names are UTF-8 inside the program. On Windows a std::filesystem::path
// made from a narrow string would read it in the ANSI code page; these make
// and read paths as UTF-8 there (and keep the bytes as they are elsewhere,
// where a name may be any bytes).
#pragma once

#include <filesystem>
#include <string>

namespace tolvin {

inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace tolvin
