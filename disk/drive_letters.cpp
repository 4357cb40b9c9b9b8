#include "disk/drive_letters.h"

#include <cstring>

namespace tolvin {

namespace {
constexpr std::size_t kMaxLetters = 26;
}

std::vector<char> ParseDriveRoots(const char* roots, std::size_t size) {
    std::vector<char> letters;
    std::size_t at = 0;
    while (at < size && roots[at] != '\0' && letters.size() < kMaxLetters) {
        letters.push_back(roots[at]);
        at += strnlen(roots + at, size - at) + 1;
    }
    return letters;
}

std::vector<DriveLetter> BuildDriveLetterMap(const std::vector<char>& letters,
                                             const std::function<DriveNumber(char)>& query) {
    std::vector<DriveLetter> map;
    for (std::size_t i = 0; i < letters.size() && i < kMaxLetters; ++i) map.push_back({letters[i], query(letters[i])});
    return map;
}

std::string DriveLettersOfDisk(const std::vector<DriveLetter>& map, std::uint32_t disk) {
    std::string text;
    for (const DriveLetter& entry : map) {
        if (entry.where.deviceNumber != disk || entry.where.partitionNumber == kNotOnADisk.partitionNumber) continue;
        if (!text.empty()) text += ' ';
        text += entry.letter;
        text += ':';
    }
    return text;
}

}  // namespace tolvin
