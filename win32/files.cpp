#include "win32/files.h"

#include <windows.h>
#include <commdlg.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "disk/handle_guard_win32.h"
#include "win32/shell.h"

namespace tolvin::win32 {

namespace {

OPENFILENAMEA FileDialogRequest(const char* filter, const char* defaultExtension, char* path,
                                std::uint32_t pathSize) {
    std::memset(path, 0, pathSize);
    OPENFILENAMEA request{};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    request.hwndOwner = GetActiveWindow();
    request.hInstance = TheProcess().instance;
    request.lpstrFilter = filter;
    request.lpstrFile = path;
    request.nMaxFile = std::min<DWORD>(MAX_PATH, pathSize);
    request.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;
    request.lpstrDefExt = defaultExtension;
    return request;
}

// Writes all bytes to a new file at path and flushes them to the disk.
bool WriteNewFile(const char* path, const void* bytes, std::uint32_t size) {
    HandleGuard file{CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) return false;
    std::uint32_t done = 0;
    while (done < size) {
        DWORD written = 0;
        if (!WriteFile(file.handle, static_cast<const char*>(bytes) + done, size - done, &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return FlushFileBuffers(file.handle) != 0;
}

}  // namespace

bool AskOpenFileName(const char* filter, const char* defaultExtension, char* path, std::uint32_t pathSize) {
    OPENFILENAMEA request = FileDialogRequest(filter, defaultExtension, path, pathSize);
    if (!GetOpenFileNameA(&request)) return false;
    return PathFileExistsA(path) != 0;
}

bool AskSaveFileName(const char* filter, const char* defaultExtension, char* path, std::uint32_t pathSize) {
    OPENFILENAMEA request = FileDialogRequest(filter, defaultExtension, path, pathSize);
    return GetSaveFileNameA(&request) != 0;
}

bool ReadWholeFile(const char* name, void* buffer, std::uint32_t capacity, std::uint32_t* size) {
    HandleGuard file{
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file.handle, &length) || length.QuadPart == 0 ||
        static_cast<std::uint64_t>(length.QuadPart) > capacity)
        return false;
    const auto total = static_cast<std::uint32_t>(length.QuadPart);
    std::uint32_t done = 0;
    while (done < total) {
        DWORD read = 0;
        if (!ReadFile(file.handle, static_cast<char*>(buffer) + done, total - done, &read, nullptr) || read == 0)
            return false;
        done += read;
    }
    if (size) *size = total;
    return true;
}

bool WriteWholeFile(const char* name, const void* bytes, std::uint32_t size) {
    // Beside the target, so that the replacement is a rename on one volume.
    const std::string temporary = std::string(name) + ".tolvin-new";
    if (!WriteNewFile(temporary.c_str(), bytes, size) ||
        !MoveFileExA(temporary.c_str(), name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tolvin::win32
