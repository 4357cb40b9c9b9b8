// The command line's --codepage: FAT volume labels and item texts are
// written in the DOS or Windows code page of the system that wrote them
// (850, 936, ...): converted to UTF-8 for display.
#pragma once

#include <memory>
#include <string>

#include "cli/command.h"
#include "common/codepage.h"

namespace tolvin::cli {

// The converter of the command line's --codepage, or null without one.
// False (said why) when the system does not know the code page given.
bool OpenCodepageOption(const CommandLine& line, std::unique_ptr<Codepage>& converter);

// The text converted when there is a converter and the text is one of its
// code page; else the text as it is.
std::string ConvertedText(const Codepage* converter, const std::string& text);

}  // namespace tolvin::cli
