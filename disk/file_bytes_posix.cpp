#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "disk/file_bytes.h"

namespace tolvin {

namespace {

bool Fail(std::string& systemText) {
    systemText = std::strerror(errno);
    return false;
}

// Flushes a folder's entries, so that a file made or renamed in it stays.
bool SyncFolder(const std::filesystem::path& folder, std::string& systemText) {
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(systemText);
    bool ok = true;
    // Some file systems cannot flush a folder; their entries are then as safe as they get.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) ok = Fail(systemText);
    ::close(fd);
    return ok;
}

std::filesystem::path FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path(); }

// Writes the bytes to a new temporary file beside path and flushes them.
// Returns its name, or an empty string (with the system's text) on failure.
std::string WriteTemporary(const std::string& path, const std::uint8_t* bytes, std::size_t size,
                           std::string& systemText) {
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tolvin-new";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Fail(systemText);
        return {};
    }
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
    if (!ok) {
        ::unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

// Gives the temporary file the name path unless path exists.
bool RenameNoReplace(const std::string& temporary, const std::string& path, std::string& systemText, bool& existed) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        existed = errno == EEXIST;
        return Fail(systemText);
    }
    // A file system without the no-replace rename (FAT, for one): the name is
    // taken first with an empty file of our own, which the rename then replaces.
    const int placeholder = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (placeholder < 0) {
        existed = errno == EEXIST;
        return Fail(systemText);
    }
    ::close(placeholder);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        Fail(systemText);
        ::unlink(path.c_str());
        return false;
    }
    return true;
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
    const std::string temporary = WriteTemporary(path, bytes, size, systemText);
    if (temporary.empty()) return false;
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        Fail(systemText);
        ::unlink(temporary.c_str());
        return false;
    }
    return SyncFolder(FolderOf(path), systemText);
}

bool CreateFileBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& systemText,
                     bool& existed) {
    systemText.clear();
    existed = false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        existed = true;
        systemText = std::strerror(EEXIST);
        return false;
    }
    const std::string temporary = WriteTemporary(path, bytes, size, systemText);
    if (temporary.empty()) return false;
    if (!RenameNoReplace(temporary, path, systemText, existed)) {
        ::unlink(temporary.c_str());
        return false;
    }
    return SyncFolder(FolderOf(path), systemText);
}

bool MakeFolders(const std::string& folder, std::string& systemText) {
    systemText.clear();
    const std::filesystem::path target(folder);
    if (target.empty()) return true;
    std::filesystem::path made;
    for (const auto& part : target) {
        made /= part;
        if (::mkdir(made.c_str(), 0755) == 0) {
            if (!SyncFolder(made.parent_path(), systemText)) return false;
        } else if (errno != EEXIST) {
            return Fail(systemText);
        }
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) return Fail(systemText);
    if (!S_ISDIR(info.st_mode)) {
        systemText = std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

}  // namespace tolvin
