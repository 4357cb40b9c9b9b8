#include <windows.h>

#include "disk/file_bytes.h"
#include "disk/sector_device.h"
#include "disk/wide_path_win32.h"

namespace tolvin {

namespace {

bool Fail(std::string& systemText) {
    systemText = SystemErrorText(GetLastError());
    return false;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::size_t capacity, std::vector<std::uint8_t>& bytes,
                   std::string& systemText) {
    systemText.clear();
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(systemText);
    LARGE_INTEGER size{};
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) != 0;
    if (!ok) Fail(systemText);
    if (ok && (size.QuadPart <= 0 || static_cast<std::uint64_t>(size.QuadPart) > capacity)) ok = false;
    if (ok) {
        bytes.assign(static_cast<std::size_t>(size.QuadPart), 0);
        DWORD got = 0;
        ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) != 0;
        if (!ok) Fail(systemText);
        ok = ok && got == bytes.size();
    }
    CloseHandle(file);
    if (!ok) bytes.clear();
    return ok;
}

bool ReplaceFileBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& systemText) {
    systemText.clear();
    const std::wstring temporary = WideFromUtf8(path + ".tolvin-new");
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(systemText);
    DWORD put = 0;
    bool ok = WriteFile(file, bytes, static_cast<DWORD>(size), &put, nullptr) != 0;
    if (!ok) Fail(systemText);
    if (ok && put != size) {
        systemText = SystemErrorText(ERROR_HANDLE_DISK_FULL);
        ok = false;
    }
    if (ok && !FlushFileBuffers(file)) ok = Fail(systemText);
    CloseHandle(file);
    if (ok && !MoveFileExW(temporary.c_str(), WideFromUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ok = Fail(systemText);
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
}

}  // namespace tolvin
