// Volume names in the system's ANSI code page, as the Windows program shows
// every text.
#include <windows.h>

#include "partitions/volume_label.h"

namespace tolvin {

std::string Utf16ToAnsiCodePage(const std::u16string& text, std::size_t maxBytes) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    // Keep as many whole characters as fit: shorten the text until its
    // converted form does.
    for (int units = static_cast<int>(text.size()); units > 0; --units) {
        const int needed = WideCharToMultiByte(CP_ACP, 0, wide, units, nullptr, 0, nullptr, nullptr);
        if (needed <= 0 || static_cast<std::size_t>(needed) > maxBytes) continue;
        std::string out(static_cast<std::size_t>(needed), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide, units, out.data(), needed, nullptr, nullptr);
        return out;
    }
    return {};
}

}  // namespace tolvin
