// The message texts of the configurator, by string-table id. The Windows
// program loads them from its resources in the user's language; the portable
// tables here carry the same texts (UTF-8) for the command line and the tests.
#pragma once

#include <string>

namespace tolvin {

enum TextId : int {
    kTextCannotOpenDisk = 1003,     // "Can not open the disk!"
    kTextErrorReadSector = 1004,    // "Error read sector %d:"
    kTextErrorWriteSector = 1005,   // "Error write sector %d:"
    kTextFontFace = 1006,
    kTextBitmapHint = 1007,
    kTextNewOs = 1008,
    kTextOsNumber = 1009,
    kTextLoadImageFailed = 1010,
    kTextInstalled = 1011,
    kTextConfigured = 1012,
    kTextFileSaved = 1013,
    kTextRebuildQuestion = 1014,
    kTextMbrRebuilt = 1015,
    kTextInvalidResource = 1016,
    kTextKeyNotSupported = 1017,
    kTextCurrentVersion = 1018,
};
inline constexpr int kFirstMessageText = 1003;
inline constexpr int kLastMessageText = 1018;

enum class Language { English, SimplifiedChinese };

// The text of a message id in a language; an empty string for unknown ids.
const std::string& MessageText(int id, Language language = Language::English);

// Formats a text whose placeholders are %d (one per argument), as the
// string table's formats are written.
std::string FormatText(const std::string& format, long long a);
std::string FormatText(const std::string& format, long long a, long long b);

}  // namespace tolvin
