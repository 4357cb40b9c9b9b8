#include <windows.h>

#include <string>

#include "common/codepage.h"

namespace tolvin {

namespace {

std::optional<std::wstring> ToWide(UINT codepage, std::string_view bytes) {
    if (bytes.empty()) return std::wstring();
    const int size = static_cast<int>(bytes.size());
    const int wide = MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), wide);
    return text;
}

// Bytes of a wide text; nothing when the code page has no character for one
// of its characters. Best-fit mappings ("a" for "ā") are not taken; the
// code pages that refuse those flags are converted without them and checked
// by the caller's round trip.
std::optional<std::string> FromWide(UINT codepage, const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    // UTF-8 and UTF-7 take neither the flag nor the default-character report.
    const bool plain = codepage == CP_UTF8 || codepage == CP_UTF7;
    BOOL usedDefault = FALSE;
    DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* defaultUsed = plain ? nullptr : &usedDefault;
    int length = WideCharToMultiByte(codepage, flags, text.data(), size, nullptr, 0, nullptr, defaultUsed);
    if (length <= 0 && !plain && (GetLastError() == ERROR_INVALID_FLAGS || GetLastError() == ERROR_INVALID_PARAMETER)) {
        flags = 0;
        defaultUsed = nullptr;
        length = WideCharToMultiByte(codepage, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    }
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codepage, flags, text.data(), size, out.data(), length, nullptr, defaultUsed);
    if (usedDefault) return std::nullopt;
    return out;
}

class WindowsCodepage final : public Codepage {
public:
    explicit WindowsCodepage(unsigned number) : number_(number) {}

    unsigned Number() const override { return number_; }

    std::optional<std::string> ToUtf8(std::string_view bytes) const override {
        const auto wide = ToWide(number_, bytes);
        if (!wide) return std::nullopt;
        return FromWide(CP_UTF8, *wide);
    }

    std::optional<std::string> FromUtf8(std::string_view text) const override {
        const auto wide = ToWide(CP_UTF8, text);
        if (!wide) return std::nullopt;
        auto bytes = FromWide(number_, *wide);
        // A character that came out as some other one (a substitute the flags could not stop) is no conversion.
        if (!bytes || ToWide(number_, *bytes) != wide) return std::nullopt;
        return bytes;
    }

private:
    unsigned number_;
};

}  // namespace

std::unique_ptr<Codepage> OpenCodepage(unsigned number) {
    if (number > 0xFFFF || !IsValidCodePage(number)) return nullptr;
    return std::make_unique<WindowsCodepage>(number);
}

}  // namespace tolvin
