// Loaded into the tolvin command with LD_PRELOAD by the tests: makes the
// n-th pwrite of the process (TOLVIN_FAIL_PWRITE=n) fail with EIO after
// it has written the first half of its bytes, as a disk that dies in the
// middle of a write does. The sectors of a disk are written with pwrite
// and nothing else is, so n counts the disk writes.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);

PwriteFunction RealPwrite() {
    static const auto real = reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, "pwrite"));
    return real;
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static unsigned calls = 0;
    const char* failAt = std::getenv("TOLVIN_FAIL_PWRITE");
    if (failAt && ++calls == std::strtoul(failAt, nullptr, 10)) {
        RealPwrite()(fd, buffer, count / 2, offset);
        errno = EIO;
        return -1;
    }
    return RealPwrite()(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    return pwrite(fd, buffer, count, offset);
}
