#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "disk/file_identity.h"

namespace tolvin {

bool IsBlockDevice(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

namespace {

class FlockDiskLock final : public DiskLock {
public:
    explicit FlockDiskLock(int fd) : fd_(fd) {}
    ~FlockDiskLock() override { ::close(fd_); }   // closing the descriptor ends the lock

private:
    int fd_;
};

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Two nodes of one block device are one disk.
    if (S_ISBLK(info.st_mode))
        return FileIdentity{std::numeric_limits<std::uint64_t>::max(), static_cast<std::uint64_t>(info.st_rdev), {}};
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {}};
}

std::unique_ptr<DiskLock> LockDisk(const std::string& path, LockOutcome& outcome, std::string& systemText) {
    systemText.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        outcome = LockOutcome::Failed;
        systemText = std::strerror(errno);
        return nullptr;
    }
    int result;
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int code = errno;
        ::close(fd);
        outcome = code == EWOULDBLOCK ? LockOutcome::InUse : LockOutcome::Failed;
        systemText = std::strerror(code);
        return nullptr;
    }
    outcome = LockOutcome::Held;
    return std::make_unique<FlockDiskLock>(fd);
}

}  // namespace tolvin
