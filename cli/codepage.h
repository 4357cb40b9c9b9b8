// FAT volume labels are written in the DOS or Windows code page of the
// system that wrote them (850, 936, ...): converted to UTF-8 for display.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/command.h"

namespace tolvin::cli {

class CodepageConverter {
public:
    virtual ~CodepageConverter() = default;
    // The text in UTF-8, or nothing when its bytes are no text of the code page.
    virtual std::optional<std::string> ToUtf8(const std::string& bytes) = 0;
};

// A converter from the code page, or null when this system does not know it.
// Linux: the C library's iconv ("CP<N>"); Windows: MultiByteToWideChar.
std::unique_ptr<CodepageConverter> OpenCodepage(unsigned codepage);

// The converter of the command line's --codepage, or null without one.
// False (said why) when the system does not know the code page given.
bool OpenCodepageOption(const CommandLine& line, std::unique_ptr<CodepageConverter>& converter);

// The text converted when there is a converter and the text is one of its
// code page; else the text as it is.
std::string ConvertedText(CodepageConverter* converter, const std::string& text);

}  // namespace tolvin::cli
