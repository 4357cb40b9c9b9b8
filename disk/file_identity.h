// Which file or device a path names, after following links, and the
// writer's lock on a disk.
//
// Two paths name the same thing when they lead to the same file or device:
// on POSIX systems the same device and inode (for block devices, the same
// device number), on Windows the same volume serial number and file index
// (for "\\.\" devices, the same device name). An output that names the disk
// a command works on would destroy it, so every command compares the two
// before it writes anything.
//
// One writer at a time: a command that writes to a disk holds its writer's
// lock from its first read of what it plans to its last read-back. The lock
// is advisory (flock on POSIX systems; a named mutex derived from the disk's
// identity on Windows) and is never waited for: a second writer is told at
// once that the disk is in use. It ends with the DiskLock or the process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/texts.h"

namespace tolvin {

// Whether path names a block device (a whole disk of the machine: a
// "\\.\" device on Windows) rather than an image file.
bool IsBlockDevice(const std::string& path);

struct FileIdentity {
    std::uint64_t volume = 0;   // st_dev, or the volume serial number
    std::uint64_t file = 0;     // st_ino or the device number; the file index
    std::string device;         // Windows "\\.\" devices: the upper-cased name; else empty

    bool operator==(const FileIdentity&) const = default;
};

// The identity of what path names; nothing when it does not exist or
// cannot be examined.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// Whether both paths exist and name the same file or device.
bool SameFileOrDevice(const std::string& a, const std::string& b);

// Refuses (kTextOutputIsDisk, detail: output) an output that names the disk.
Failure CheckOutputIsNotDisk(const std::string& output, const std::string& diskPath);

class DiskLock {
public:
    virtual ~DiskLock() = default;
};

enum class LockOutcome {
    Held,     // the lock is ours
    InUse,    // another writer holds it
    Failed,   // the disk could not be opened or locked; systemText says why
};

// Takes the writer's lock on the disk or image file at path, without waiting.
std::unique_ptr<DiskLock> LockDisk(const std::string& path, LockOutcome& outcome, std::string& systemText);

}  // namespace tolvin
