// Sector access to image files and physical drives ("\\.\PhysicalDriveN")
// through the Win32 file API, with 64-bit positioning. A file's size gives
// its sector count; a drive answers the geometry controls.
#include <windows.h>

#include <cstdio>
#include <iterator>

#include "disk/drive_geometry_win32.h"
#include "disk/handle_guard_win32.h"
#include "disk/sector_device.h"
#include "disk/wide_path_win32.h"

namespace tolvin {

// UTF-8, like every other text of the core: the front ends convert at their edge.
std::string SystemErrorText(std::uint32_t code) {
    wchar_t wide[512] = {};
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        wide, static_cast<DWORD>(std::size(wide)), nullptr);
    if (length == 0) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(code));
        return number;
    }
    char text[1536] = {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text, sizeof text, nullptr,
                                          nullptr);
    return std::string(text, bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
}

namespace {

IoStatus LastErrorFailure() {
    const DWORD code = GetLastError();
    return IoStatus::Failure(code, SystemErrorText(code));
}

IoStatus LastErrorOpenFailure() {
    IoStatus status = LastErrorFailure();
    status.atOpen = true;
    return status;
}

HANDLE OpenPath(const std::string& path, DWORD access) {
    return CreateFileW(WideFromUtf8(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

class FileSectorDevice final : public SectorDevice {
public:
    FileSectorDevice(std::string path, DiskGeometry geometry) : path_(std::move(path)), geometry_(geometry) {}

    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        return Transfer(lba, count, GENERIC_READ, [&](HANDLE h, std::uint64_t done, DWORD chunk, DWORD* moved) {
            return ReadFile(h, static_cast<char*>(buffer) + done, chunk, moved, nullptr);
        });
    }

    IoStatus Write(std::uint64_t lba, const void* buffer, std::uint32_t count) override {
        return Transfer(lba, count, GENERIC_READ | GENERIC_WRITE,
                        [&](HANDLE h, std::uint64_t done, DWORD chunk, DWORD* moved) {
                            return WriteFile(h, static_cast<const char*>(buffer) + done, chunk, moved, nullptr);
                        });
    }

    DiskGeometry Geometry() const override { return geometry_; }

    std::unique_ptr<DiskLock> LockForWriting(LockOutcome& outcome, std::string& systemText) override {
        return LockDisk(path_, outcome, systemText);
    }

private:
    template <typename Move>
    IoStatus Transfer(std::uint64_t lba, std::uint32_t count, DWORD access, Move move) {
        const std::uint64_t size = std::uint64_t{count} * geometry_.bytesPerSector;
        if (count == 0) return IoStatus::Success();
        if (lba >= geometry_.totalSectors || count > geometry_.totalSectors - lba)
            return IoStatus::Failure(ERROR_SECTOR_NOT_FOUND, SystemErrorText(ERROR_SECTOR_NOT_FOUND));
        HandleGuard guard{OpenPath(path_, access)};
        if (guard.handle == INVALID_HANDLE_VALUE) return LastErrorOpenFailure();
        LARGE_INTEGER offset;
        offset.QuadPart = static_cast<LONGLONG>(lba * geometry_.bytesPerSector);
        if (!SetFilePointerEx(guard.handle, offset, nullptr, FILE_BEGIN)) return LastErrorFailure();
        std::uint64_t done = 0;
        while (done < size) {
            const DWORD chunk = static_cast<DWORD>(size - done > 0x40000000 ? 0x40000000 : size - done);
            DWORD moved = 0;
            if (!move(guard.handle, done, chunk, &moved)) return LastErrorFailure();
            if (moved == 0)
                return IoStatus::Refused(ERROR_HANDLE_EOF, {kTextShortTransfer});
            done += moved;
        }
        if ((access & GENERIC_WRITE) && !FlushFileBuffers(guard.handle)) return LastErrorFailure();
        return IoStatus::Success();
    }

    std::string path_;
    DiskGeometry geometry_;
};

}  // namespace

std::unique_ptr<SectorDevice> OpenSectorFile(const std::string& path, IoStatus& status,
                                             std::uint32_t bytesPerSector) {
    HandleGuard guard{OpenPath(path, GENERIC_READ)};
    if (guard.handle == INVALID_HANDLE_VALUE) {
        status = LastErrorOpenFailure();
        return nullptr;
    }
    DiskGeometry geometry{kImageHeads, kImageSectorsPerTrack, bytesPerSector ? bytesPerSector : kImageBytesPerSector,
                          0};
    if (path.rfind("\\\\.\\", 0) == 0) {
        // A device answers for its own geometry; a volume or drive that does not is refused.
        if (!QueryDriveGeometry(guard.handle, geometry)) {
            status = LastErrorOpenFailure();
            return nullptr;
        }
    } else {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(guard.handle, &size)) {
            status = LastErrorFailure();
            return nullptr;
        }
        const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
        if (bytes < geometry.bytesPerSector || bytes % geometry.bytesPerSector != 0) {
            status = IoStatus::OpenRefused(ERROR_INVALID_DATA, ImageSizeProblem(bytes, geometry.bytesPerSector));
            return nullptr;
        }
        geometry.totalSectors = bytes / geometry.bytesPerSector;
    }
    status = IoStatus::Success();
    return std::make_unique<FileSectorDevice>(path, geometry);
}

}  // namespace tolvin
