#include "common/text_helpers.h"

namespace tolvin {

std::string CutTrailingBlanks(const std::string& text) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x21) end = i + 1;
    }
    return text.substr(0, end);
}

std::string CountText(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::uint32_t ParseDecimal(const std::string& digits) {
    std::uint32_t value = 0;
    for (char c : digits) value = value * 10 + static_cast<std::uint32_t>(static_cast<unsigned char>(c) - 0x30);
    return value;
}

}  // namespace tolvin
