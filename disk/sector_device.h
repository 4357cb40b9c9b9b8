// Whole-sector access to a disk or a disk image.
//
// A SectorDevice moves whole sectors by 64-bit LBA. A transfer either moves
// every byte that was asked for or fails: a short read or write never counts
// as done. Failures carry the system's error code and text, or, where the
// system said nothing (a short transfer, a file that is no disk), a reason of
// the text table, so that the caller reports them in the user's language.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/texts.h"
#include "disk/file_identity.h"

namespace tolvin {

struct DiskGeometry {
    std::uint32_t heads = 0;            // tracks per cylinder
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t bytesPerSector = 0;   // the unit of every LBA and count
    std::uint64_t totalSectors = 0;     // 0 when unknown
};

struct IoStatus {
    bool ok = true;
    std::uint32_t systemError = 0;  // errno or GetLastError(); 0 when the system gave none
    std::string systemText;         // the system's description of systemError
    tolvin::Failure reason;         // our own words instead, when the system's would not say it
    bool atOpen = false;            // the disk itself could not be opened (no sector was tried)

    explicit operator bool() const { return ok; }
    static IoStatus Success() { return {}; }
    static IoStatus Failure(std::uint32_t code, std::string text) { return {false, code, std::move(text), {}, false}; }
    static IoStatus OpenFailure(std::uint32_t code, std::string text) { return {false, code, std::move(text), {}, true}; }
    static IoStatus Refused(std::uint32_t code, tolvin::Failure why) { return {false, code, {}, std::move(why), false}; }
    static IoStatus OpenRefused(std::uint32_t code, tolvin::Failure why) { return {false, code, {}, std::move(why), true}; }
};

// What went wrong, in a language: the reason's text, else the system's text
// without the line ends and blanks the system puts after it.
std::string IoStatusText(const IoStatus& status, Language language);

class SectorDevice {
public:
    virtual ~SectorDevice() = default;

    // Reads count sectors from lba into buffer, which holds count x bytesPerSector bytes.
    virtual IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) = 0;
    // Writes count sectors from buffer to lba.
    virtual IoStatus Write(std::uint64_t lba, const void* buffer, std::uint32_t count) = 0;
    virtual DiskGeometry Geometry() const = 0;
    // Takes the writer's lock on what the device reaches (disk/file_identity.h).
    // A device that lives in this process alone, as a disk held in memory
    // does, has no other writer to keep out: its lock is always free.
    virtual std::unique_ptr<DiskLock> LockForWriting(LockOutcome& outcome, std::string& systemText) {
        systemText.clear();
        outcome = LockOutcome::Held;
        return std::make_unique<DiskLock>();
    }
};

// Geometry given to image files, which have none of their own: the usual
// translated BIOS geometry with 512-byte sectors.
inline constexpr std::uint32_t kImageHeads = 255;
inline constexpr std::uint32_t kImageSectorsPerTrack = 63;
inline constexpr std::uint32_t kImageBytesPerSector = 512;

// Sector access to an image file or a block device by its path. The path is
// checked and the geometry read at once; every later transfer opens the path,
// works and closes it again, so no handle stays open between operations. Reads
// open the file read-only, writes read-write. Transfers past the end of the
// file or device fail. An image file must hold a whole number of sectors, at
// least one; anything but a regular file or a block device is refused.
//   bytesPerSector: sector size for an image file (0 = 512); block devices
//   report their own.
// Returns null and fills status on failure.
std::unique_ptr<SectorDevice> OpenSectorFile(const std::string& path, IoStatus& status,
                                             std::uint32_t bytesPerSector = 0);

// Why an image file of that many bytes is no disk of such sectors: it holds
// less than one sector, or a part of one at its end.
Failure ImageSizeProblem(std::uint64_t bytes, std::uint32_t bytesPerSector);

// The system's text for an error code (strerror or FormatMessage); the code
// in hexadecimal when the system has no text for it.
std::string SystemErrorText(std::uint32_t code);

}  // namespace tolvin
