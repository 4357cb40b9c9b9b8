// Enumerates \\.\PhysicalDrive0..N-1 where N is the disk count the disk
// driver keeps in the registry, and the drive letters that lie on each.
#include "disk/physical_drives.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

#include "disk/disk_text.h"
#include "disk/drive_geometry_win32.h"
#include "disk/drive_letters.h"
#include "disk/handle_guard_win32.h"

namespace tolvin {

namespace {

constexpr std::uint32_t kFallbackDiskCount = 8;

// Reads a registry value into buffer. Reports which call failed and returns false.
bool ReadRegistryValue(Reporter& reporter, Language language, HKEY root, const char* subKey, const char* name,
                       void* buffer, DWORD size) {
    HKEY key;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        reporter.Error(MessageText(kTextRegOpenKeyFailed, language));
        return false;
    }
    const LONG result = RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        reporter.Error(MessageText(kTextRegQueryValueFailed, language));
        return false;
    }
    return true;
}

// Where the volume of a drive letter lives. Network, CD-ROM and RAM-disk
// letters, and volumes that cannot be opened or asked, lie on no disk.
DriveNumber QueryDriveLetter(char letter) {
    const char root[] = {letter, ':', '\\', '\0'};
    const UINT type = GetDriveTypeA(root);
    if (type == DRIVE_REMOTE || type == DRIVE_CDROM || type == DRIVE_RAMDISK) return kNotOnADisk;
    const char volume[] = {'\\', '\\', '.', '\\', letter, ':', '\0'};
    HandleGuard guard{CreateFileA(volume, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (guard.handle == INVALID_HANDLE_VALUE) return kNotOnADisk;
    STORAGE_DEVICE_NUMBER number{};
    DWORD returned = 0;
    if (!DeviceIoControl(guard.handle, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number, &returned,
                         nullptr))
        return kNotOnADisk;
    return {number.DeviceType, number.DeviceNumber, number.PartitionNumber};
}

std::vector<DriveLetter> DriveLetterMapOfSystem() {
    char roots[256] = {};
    const DWORD length = GetLogicalDriveStringsA(sizeof roots, roots);
    if (length == 0 || length > sizeof roots) return {};
    return BuildDriveLetterMap(ParseDriveRoots(roots, length), QueryDriveLetter);
}

// A NUL-terminated text at offset of the descriptor, or nothing when the
// offset is 0 or outside what the driver returned.
std::string DescriptorText(const std::vector<unsigned char>& buffer, DWORD returned, DWORD offset) {
    if (offset == 0 || offset >= returned) return {};
    const char* text = reinterpret_cast<const char*>(buffer.data() + offset);
    return std::string(text, strnlen(text, returned - offset));
}

// The disk line of drive number, or false when the drive cannot be opened or
// does not answer the geometry or storage property query.
bool AddDiskLine(std::uint32_t number, const std::vector<DriveLetter>& letters, std::vector<DiskLine>& lines) {
    const std::string path = PhysicalDrivePath(number);
    HandleGuard guard{CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr)};
    if (guard.handle == INVALID_HANDLE_VALUE) return false;
    DiskGeometry geometry;
    if (!QueryDriveGeometry(guard.handle, geometry)) return false;

    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::vector<unsigned char> buffer(6144);
    DWORD returned = 0;
    if (!DeviceIoControl(guard.handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer.data(),
                         static_cast<DWORD>(buffer.size()), &returned, nullptr) ||
        returned < sizeof(STORAGE_DEVICE_DESCRIPTOR) - 1)
        return false;
    const auto& descriptor = *reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
    const std::string model = ModelText(DescriptorText(buffer, returned, descriptor.VendorIdOffset),
                                        DescriptorText(buffer, returned, descriptor.ProductIdOffset));
    lines.push_back({number, path,
                     FormatDiskLine(BusTypeName(descriptor.BusType), model,
                                    FormatDiskSize(geometry.totalSectors, geometry.bytesPerSector, false),
                                    DriveLettersOfDisk(letters, number))});
    return true;
}

}  // namespace


std::vector<DiskLine> ListPhysicalDrives(Reporter& reporter, Language language) {
    const std::vector<DriveLetter> letters = DriveLetterMapOfSystem();
    DWORD count = 0;
    if (!ReadRegistryValue(reporter, language, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Disk\\Enum",
                           "Count", &count, sizeof count))
        count = kFallbackDiskCount;
    std::vector<DiskLine> lines;
    for (std::uint32_t number = 0; number < count && number < kFirstImageDiskNumber; ++number)
        AddDiskLine(number, letters, lines);
    return lines;
}

}  // namespace tolvin
