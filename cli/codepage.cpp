#include "cli/codepage.h"

namespace tolvin::cli {

bool OpenCodepageOption(const CommandLine& line, std::unique_ptr<Codepage>& converter) {
    converter.reset();
    const auto number = line.Value(kCodepageOption.name);
    if (!number) return true;
    converter = OpenCodepage(static_cast<unsigned>(std::stoul(*number)));
    if (converter) return true;
    PrintError("code page " + *number + " is not known to this system");
    return false;
}

std::string ConvertedText(const Codepage* converter, const std::string& text) {
    if (!converter) return text;
    auto converted = converter->ToUtf8(text);
    return converted ? *converted : text;
}

}  // namespace tolvin::cli
