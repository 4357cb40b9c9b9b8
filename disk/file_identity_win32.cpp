#include <windows.h>

#include <cstdio>

#include "disk/file_identity.h"
#include "disk/handle_guard_win32.h"
#include "disk/sector_device.h"
#include "disk/wide_path_win32.h"

namespace tolvin {

bool IsBlockDevice(const std::string& path) { return path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0; }

namespace {

// Exists while a writer holds the disk: a second CreateMutex of the same
// name finds it and knows the disk is in use.
class MutexDiskLock final : public DiskLock {
public:
    explicit MutexDiskLock(HANDLE mutex) : mutex_(mutex) {}
    ~MutexDiskLock() override { CloseHandle(mutex_); }

private:
    HANDLE mutex_;
};

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    if (IsBlockDevice(path)) {
        FileIdentity identity;
        for (char c : path.substr(4)) identity.device += c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
        return identity;
    }
    // Opening for no access at all follows links and reads no data.
    HandleGuard guard{CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (guard.handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(guard.handle, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, {}};
}

std::unique_ptr<DiskLock> LockDisk(const std::string& path, LockOutcome& outcome, std::string& systemText) {
    systemText.clear();
    const auto identity = IdentifyFile(path);
    if (!identity) {
        outcome = LockOutcome::Failed;
        systemText = SystemErrorText(GetLastError());
        return nullptr;
    }
    char name[MAX_PATH];
    if (!identity->device.empty())
        std::snprintf(name, sizeof name, "Local\\tolvin-disk-%s", identity->device.c_str());
    else
        std::snprintf(name, sizeof name, "Local\\tolvin-disk-%llx-%llx", static_cast<unsigned long long>(identity->volume),
                      static_cast<unsigned long long>(identity->file));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (!mutex) {
        outcome = LockOutcome::Failed;
        systemText = SystemErrorText(GetLastError());
        return nullptr;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        outcome = LockOutcome::InUse;
        return nullptr;
    }
    outcome = LockOutcome::Held;
    return std::make_unique<MutexDiskLock>(mutex);
}

}  // namespace tolvin
