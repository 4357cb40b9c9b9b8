#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "disk/file_bytes.h"

namespace tolvin {

namespace {

bool Fail(std::string& systemText) {
    systemText = std::strerror(errno);
    return false;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::size_t capacity, std::vector<std::uint8_t>& bytes,
                   std::string& systemText) {
    systemText.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(systemText);
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) Fail(systemText);
    if (ok && !S_ISREG(info.st_mode)) {
        systemText = std::strerror(EINVAL);
        ok = false;
    }
    if (ok && (info.st_size <= 0 || static_cast<std::uint64_t>(info.st_size) > capacity)) ok = false;
    if (ok) {
        bytes.assign(static_cast<std::size_t>(info.st_size), 0);
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                if (got < 0) Fail(systemText);
                ok = false;
            } else {
                done += static_cast<std::size_t>(got);
            }
        }
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

bool ReplaceFileBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& systemText) {
    systemText.clear();
    const std::string temporary = path + ".tolvin-new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(systemText);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put < 0) Fail(systemText); else systemText = std::strerror(EIO);
            ok = false;
        } else {
            done += static_cast<std::size_t>(put);
        }
    }
    if (ok && ::fsync(fd) != 0) ok = Fail(systemText);
    if (::close(fd) != 0 && ok) ok = Fail(systemText);
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = Fail(systemText);
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace tolvin
