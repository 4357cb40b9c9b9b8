#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "disk/file_bytes.h"
#include "disk/sector_device.h"
#include "disk/wide_path_win32.h"

namespace tolvin {

namespace {

bool Fail(std::string& systemText) {
    systemText = SystemErrorText(GetLastError());
    return false;
}

// Writes the bytes to a new temporary file beside path, with a name of its
// own, and flushes them. Returns its name, or an empty string on failure.
std::string WriteTemporary(const std::string& path, const std::uint8_t* bytes, std::size_t size,
                           std::string& systemText) {
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tolvin-new";
        file = CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        Fail(systemText);
        return {};
    }
    DWORD put = 0;
    bool ok = WriteFile(file, bytes, static_cast<DWORD>(size), &put, nullptr) != 0;
    if (!ok) Fail(systemText);
    if (ok && put != size) {
        systemText = SystemErrorText(ERROR_HANDLE_DISK_FULL);
        ok = false;
    }
    if (ok && !FlushFileBuffers(file)) ok = Fail(systemText);
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(WideFromUtf8(temporary).c_str());
        return {};
    }
    return temporary;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::size_t capacity, std::vector<std::uint8_t>& bytes,
                   std::string& systemText) {
    systemText.clear();
    HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(systemText);
    LARGE_INTEGER size{};
    bool ok = GetFileType(file) == FILE_TYPE_DISK;   // a file, not a pipe or a device
    if (!ok) systemText = SystemErrorText(ERROR_INVALID_PARAMETER);
    if (ok && GetFileSizeEx(file, &size) == 0) ok = Fail(systemText);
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
    const std::string temporary = WriteTemporary(path, bytes, size, systemText);
    if (temporary.empty()) return false;
    if (!MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(systemText);
        DeleteFileW(WideFromUtf8(temporary).c_str());
        return false;
    }
    return true;
}

bool CreateFileBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size, std::string& systemText,
                     bool& existed) {
    systemText.clear();
    existed = GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (existed) {
        systemText = SystemErrorText(ERROR_FILE_EXISTS);
        return false;
    }
    const std::string temporary = WriteTemporary(path, bytes, size, systemText);
    if (temporary.empty()) return false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (!MoveFileExW(WideFromUtf8(temporary).c_str(), WideFromUtf8(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        existed = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
        systemText = SystemErrorText(code);
        DeleteFileW(WideFromUtf8(temporary).c_str());
        return false;
    }
    return true;
}

bool MakeFolders(const std::string& folder, std::string& systemText) {
    systemText.clear();
    if (folder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(WideFromUtf8(folder)), error);
    if (error) {
        systemText = error.message();
        return false;
    }
    return true;
}

}  // namespace tolvin
