#include <windows.h>

#include <string>

#include "cli/codepage.h"

namespace tolvin::cli {

namespace {

class WindowsConverter final : public CodepageConverter {
public:
    explicit WindowsConverter(unsigned codepage) : codepage_(codepage) {}

    std::optional<std::string> ToUtf8(const std::string& bytes) override {
        if (bytes.empty()) return std::string();
        const int size = static_cast<int>(bytes.size());
        const int wide = MultiByteToWideChar(codepage_, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
        if (wide <= 0) return std::nullopt;
        std::wstring text(static_cast<std::size_t>(wide), L'\0');
        MultiByteToWideChar(codepage_, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), wide);
        const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
        if (length <= 0) return std::nullopt;
        std::string out(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), length, nullptr, nullptr);
        return out;
    }

private:
    unsigned codepage_;
};

}  // namespace

std::unique_ptr<CodepageConverter> OpenCodepage(unsigned codepage) {
    if (!IsValidCodePage(codepage)) return nullptr;
    return std::make_unique<WindowsConverter>(codepage);
}

}  // namespace tolvin::cli
