#include "partitions/gpt_types.h"

#include <algorithm>
#include <cstdio>

namespace tolvin {

namespace {

struct KnownType {
    const char* guid;
    const char* name;
};

constexpr KnownType kKnownTypes[] = {
    {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI system"},
    {"21686148-6449-6E6F-744E-656564454649", "BIOS boot"},
    {"024DEE41-33E7-11D3-9D69-0008C781F39F", "MBR partition scheme"},
    {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data"},
    {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "Microsoft reserved"},
    {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "Windows recovery"},
    {"5808C8AA-7E8F-42E0-85D2-E1E90434CFB3", "Windows LDM metadata"},
    {"AF9B60A0-1431-4F62-BC68-3311714A69AD", "Windows LDM data"},
    {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux file system"},
    {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap"},
    {"E6D6D379-F507-44C2-A23C-238F2A3DF928", "Linux LVM"},
    {"A19D880F-05FC-4D3B-A006-743F0F84911E", "Linux RAID"},
    {"933AC7E1-2EB4-4F13-B844-0E14E2AEF915", "Linux /home"},
    {"4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709", "Linux x86-64 root"},
    {"44479540-F297-41B2-9AF7-D131D5F0458A", "Linux x86 root"},
    {"BC13C2FF-59E6-4262-A352-B275FD6F7172", "Linux extended boot"},
    {"516E7CB4-6ECF-11D6-8FF8-00022D09712B", "FreeBSD data"},
    {"516E7CB6-6ECF-11D6-8FF8-00022D09712B", "FreeBSD UFS"},
    {"516E7CBA-6ECF-11D6-8FF8-00022D09712B", "FreeBSD ZFS"},
    {"48465300-0000-11AA-AA11-00306543ECAC", "Apple HFS+"},
    {"7C3457EF-0000-11AA-AA11-00306543ECAC", "Apple APFS"},
};

// Byte order of the text's 16 hex pairs in the stored GUID.
constexpr int kStoredIndex[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

std::string GuidText(const GptGuid& guid) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", guid[kStoredIndex[i]]);
        text += pair;
    }
    return text;
}

std::string GptTypeName(const GptGuid& type) {
    const std::string text = GuidText(type);
    for (const KnownType& known : kKnownTypes)
        if (text == known.guid) return known.name;
    return text;
}

bool IsUnusedGptType(const GptGuid& type) {
    return std::all_of(type.begin(), type.end(), [](std::uint8_t b) { return b == 0; });
}

bool IsBiosBootType(const GptGuid& type) { return GuidText(type) == kKnownTypes[1].guid; }

}  // namespace tolvin
