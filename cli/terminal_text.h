// Text from a disk shown safely on a terminal: a label or a file name may
// hold any bytes, and a raw line feed or escape sequence would split a line
// or drive the terminal.
#pragma once

#include <string>
#include <string_view>

namespace tolvin::cli {

// The text with every control character (C0, DEL and the C1 controls) and
// every byte that is not part of a valid UTF-8 sequence written as \xNN;
// valid UTF-8 text passes unchanged.
std::string TerminalSafe(std::string_view text);

// printf into a string, for lines that PrintLine then shows safely. (mingw's
// printf is the C99 one here, so its formats are checked as GNU's.)
#ifdef __MINGW32__
#define TOLVIN_PRINTF_FORMAT gnu_printf
#else
#define TOLVIN_PRINTF_FORMAT printf
#endif
std::string Format(const char* format, ...) __attribute__((format(TOLVIN_PRINTF_FORMAT, 1, 2)));

// A word of a command line the way the system's shell (a POSIX shell, or
// cmd.exe) takes it back: as it is when that is safe, else quoted.
std::string ShellWord(const std::string& word);

}  // namespace tolvin::cli
