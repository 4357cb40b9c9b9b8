// Closes a Win32 file or device handle when the scope ends.
#pragma once

#include <windows.h>

namespace tolvin {

struct HandleGuard {
    HANDLE handle;
    explicit HandleGuard(HANDLE h) : handle(h) {}
    ~HandleGuard() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
};

}  // namespace tolvin
