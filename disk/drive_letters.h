// Which drive letters lie on which disk. The system is asked once per letter
// (QueryDriveLetter on Windows); the answers are kept as records and a disk's
// letters are formatted from them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvin {

// Where a letter's volume lives, as the system's STORAGE_DEVICE_NUMBER says.
struct DriveNumber {
    std::uint32_t deviceType = 0;
    std::uint32_t deviceNumber = 0xFFFFFFFF;     // the disk number; 0xFFFFFFFF on no listable disk
    std::uint32_t partitionNumber = 0xFFFFFFFF;  // 0 for a volume spanning the whole disk
};
// The answer for network, CD-ROM and RAM-disk letters and for volumes that cannot be asked.
inline constexpr DriveNumber kNotOnADisk{};

struct DriveLetter {
    char letter;
    DriveNumber where;
};

// The letters of a GetLogicalDriveStrings answer ("C:\0D:\0\0"), in its order.
std::vector<char> ParseDriveRoots(const char* roots, std::size_t size);

// Asks query about every letter (at most 26).
std::vector<DriveLetter> BuildDriveLetterMap(const std::vector<char>& letters,
                                             const std::function<DriveNumber(char)>& query);

// The letters whose volume lies on disk, in the map's order, as "C: D:".
// Letters on no disk or without a partition number do not count; a volume
// spanning the whole disk (partition number 0) does.
std::string DriveLettersOfDisk(const std::vector<DriveLetter>& map, std::uint32_t disk);

}  // namespace tolvin
