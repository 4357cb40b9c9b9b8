// Sector access to image files and block devices through POSIX calls.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <linux/fs.h>
#include <linux/hdreg.h>
#endif

#include "disk/sector_device.h"

namespace tolvin {

std::string SystemErrorText(std::uint32_t code) { return std::strerror(static_cast<int>(code)); }

namespace {

IoStatus ErrnoFailure() {
    const int code = errno;
    return IoStatus::Failure(static_cast<std::uint32_t>(code), SystemErrorText(static_cast<std::uint32_t>(code)));
}

IoStatus ErrnoOpenFailure() {
    IoStatus status = ErrnoFailure();
    status.atOpen = true;
    return status;
}

IoStatus BeyondEnd() { return IoStatus::Refused(EINVAL, {kTextSectorsBeyondEnd}); }

// Closes the descriptor when the scope ends.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

class FileSectorDevice final : public SectorDevice {
public:
    FileSectorDevice(std::string path, DiskGeometry geometry) : path_(std::move(path)), geometry_(geometry) {}

    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        return Transfer(lba, count, O_RDONLY, [&](int fd, std::uint64_t done, std::uint64_t left, off_t at) {
            return ::pread(fd, static_cast<char*>(buffer) + done, left, at);
        });
    }

    IoStatus Write(std::uint64_t lba, const void* buffer, std::uint32_t count) override {
        return Transfer(lba, count, O_RDWR, [&](int fd, std::uint64_t done, std::uint64_t left, off_t at) {
            return ::pwrite(fd, static_cast<const char*>(buffer) + done, left, at);
        });
    }

    DiskGeometry Geometry() const override { return geometry_; }

    std::unique_ptr<DiskLock> LockForWriting(LockOutcome& outcome, std::string& systemText) override {
        return LockDisk(path_, outcome, systemText);
    }

private:
    template <typename Move>
    IoStatus Transfer(std::uint64_t lba, std::uint32_t count, int mode, Move move) {
        const std::uint64_t size = std::uint64_t{count} * geometry_.bytesPerSector;
        if (count == 0) return IoStatus::Success();
        if (lba >= geometry_.totalSectors || count > geometry_.totalSectors - lba) return BeyondEnd();
        FdGuard guard{::open(path_.c_str(), mode | O_CLOEXEC | O_NONBLOCK)};
        if (guard.fd < 0) return ErrnoOpenFailure();
        const std::uint64_t offset = lba * geometry_.bytesPerSector;
        std::uint64_t done = 0;
        while (done < size) {
            const ssize_t moved = move(guard.fd, done, size - done, static_cast<off_t>(offset + done));
            if (moved < 0) {
                if (errno == EINTR) continue;
                return ErrnoFailure();
            }
            if (moved == 0) return IoStatus::Refused(EIO, {kTextShortTransfer});
            done += static_cast<std::uint64_t>(moved);
        }
        if (mode != O_RDONLY && ::fsync(guard.fd) != 0) return ErrnoFailure();
        return IoStatus::Success();
    }

    std::string path_;
    DiskGeometry geometry_;
};

}  // namespace

std::unique_ptr<SectorDevice> OpenSectorFile(const std::string& path, IoStatus& status,
                                             std::uint32_t bytesPerSector) {
    static_assert(sizeof(off_t) == 8, "64-bit file offsets are required");
    // Anything but a regular file or a block device is refused before it is
    // opened: opening a FIFO would wait for a writer for ever. O_NONBLOCK
    // keeps a path swapped in between the two from blocking the open.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        status = ErrnoOpenFailure();
        return nullptr;
    }
    if (!S_ISREG(named.st_mode) && !S_ISBLK(named.st_mode)) {
        status = IoStatus::OpenRefused(ENODEV, {S_ISDIR(named.st_mode) ? kTextDiskIsFolder : kTextNotDiskOrImage});
        return nullptr;
    }
    FdGuard guard{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (guard.fd < 0) {
        status = ErrnoOpenFailure();
        return nullptr;
    }
    struct stat info {};
    if (::fstat(guard.fd, &info) != 0) {
        status = ErrnoFailure();
        return nullptr;
    }
    DiskGeometry geometry{kImageHeads, kImageSectorsPerTrack, bytesPerSector ? bytesPerSector : kImageBytesPerSector,
                          0};
    std::uint64_t bytes = static_cast<std::uint64_t>(info.st_size);
    if (S_ISBLK(info.st_mode)) {
#ifdef __linux__
        int logical = 0;
        if (::ioctl(guard.fd, BLKSSZGET, &logical) == 0 && logical > 0)
            geometry.bytesPerSector = static_cast<std::uint32_t>(logical);
        if (::ioctl(guard.fd, BLKGETSIZE64, &bytes) != 0) {
            status = ErrnoFailure();
            return nullptr;
        }
        struct hd_geometry chs {};
        if (::ioctl(guard.fd, HDIO_GETGEO, &chs) == 0 && chs.heads && chs.sectors) {
            geometry.heads = chs.heads;
            geometry.sectorsPerTrack = chs.sectors;
        }
#endif
    } else if (!S_ISREG(info.st_mode)) {
        status = IoStatus::OpenRefused(ENODEV, {kTextNotDiskOrImage});
        return nullptr;
    }
    if (S_ISREG(info.st_mode) && (bytes < geometry.bytesPerSector || bytes % geometry.bytesPerSector != 0)) {
        status = IoStatus::OpenRefused(EINVAL, ImageSizeProblem(bytes, geometry.bytesPerSector));
        return nullptr;
    }
    geometry.totalSectors = bytes / geometry.bytesPerSector;
    status = IoStatus::Success();
    return std::make_unique<FileSectorDevice>(path, geometry);
}

}  // namespace tolvin
