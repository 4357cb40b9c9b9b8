#include "disk/drive_geometry_win32.h"

#include <winioctl.h>

#include <cstddef>
#include <vector>

namespace tolvin {

bool QueryDriveGeometry(HANDLE device, DiskGeometry& geometry) {
    // Room for the partition and detection information that follows the geometry.
    std::vector<unsigned char> buffer(6144);
    DWORD returned = 0;
    const auto& basic = *reinterpret_cast<const DISK_GEOMETRY*>(buffer.data());
    if (DeviceIoControl(device, IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, nullptr, 0, buffer.data(),
                        static_cast<DWORD>(buffer.size()), &returned, nullptr) &&
        returned >= offsetof(DISK_GEOMETRY_EX, Data) && basic.BytesPerSector != 0) {
        const auto& ex = *reinterpret_cast<const DISK_GEOMETRY_EX*>(buffer.data());
        const auto bytes = static_cast<std::uint64_t>(ex.DiskSize.QuadPart);
        geometry.totalSectors = (bytes + basic.BytesPerSector / 2) / basic.BytesPerSector;
    } else if (DeviceIoControl(device, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, buffer.data(),
                               static_cast<DWORD>(buffer.size()), &returned, nullptr) &&
               returned >= sizeof(DISK_GEOMETRY) && basic.BytesPerSector != 0) {
        geometry.totalSectors = static_cast<std::uint64_t>(basic.Cylinders.QuadPart) * basic.TracksPerCylinder *
                                basic.SectorsPerTrack;
    } else {
        return false;
    }
    geometry.heads = basic.TracksPerCylinder;
    geometry.sectorsPerTrack = basic.SectorsPerTrack;
    geometry.bytesPerSector = basic.BytesPerSector;
    return true;
}

}  // namespace tolvin
