// The disk that the configurator works on, and whole-sector access to it.
//
// Every disk access goes through ReadSectors, WriteSectors and ReadSectorsAt:
// callers get a plain success flag, and a failure is reported here, through
// the Reporter, in the user's language. No caller reports a disk error itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/reporter.h"
#include "app/texts.h"
#include "disk/file_identity.h"
#include "disk/sector_device.h"

namespace tolvin {

struct TargetDisk {
    std::string devicePath;                 // empty: no disk selected
    std::uint32_t diskNumber = 0;
    // Zero until the first successful ReadDiskGeometry; kept when a later query fails.
    std::uint32_t heads = 0;
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t bytesPerSector = 0;       // the unit of every LBA and sector count
    std::unique_ptr<SectorDevice> device;   // null: no disk selected
    std::unique_ptr<DiskLock> writerLock;   // held while a write to this disk is under way
};

// What a disk operation needs besides its arguments: the disk, where to
// report, and the language of the reports.
struct DiskIo {
    TargetDisk& disk;
    Reporter& reporter;
    Language language = Language::English;
    // What stands between a message text and the system's text after it.
    const char* systemTextSeparator = "";
};

// Reads count sectors at lba into buffer, which holds count x the disk's bytes
// per sector. Reports "Can not open the disk!" or "Error read sector %d:" (with
// the LBA's low 32 bits as a signed number), each followed by the system's text.
bool ReadSectors(DiskIo& io, std::uint64_t lba, void* buffer, std::uint32_t count);
// As ReadSectors, writing; reports "Error write sector %d:".
bool WriteSectors(DiskIo& io, std::uint64_t lba, const void* buffer, std::uint32_t count);
// Reports a failed transfer of the sector at lba as ReadSectors and
// WriteSectors do: "Can not open the disk!" when the disk could not be
// opened, else transferText ("Error read sector %d:" or "Error write sector
// %d:"), each followed by the reason in the user's language.
void ReportDiskFailure(DiskIo& io, const IoStatus& status, std::uint64_t lba, TextId transferText);
// ReadSectors at base + offset, added without overflow into a 64-bit LBA.
bool ReadSectorsAt(DiskIo& io, std::uint32_t base, std::uint32_t offset, void* buffer, std::uint32_t count);

// Takes heads, sectors per track and bytes per sector from the disk. Returns
// false without a message, and leaves the geometry as it was, when no disk is
// selected or the disk reports no sector size.
bool ReadDiskGeometry(TargetDisk& disk);

// Makes the image file or block device at path the target disk and reads its
// geometry. imageBytesPerSector is the sector size given to an image file
// (0 = 512). On failure reports "Can not open the disk!" with the system's
// text, clears the selection and returns false.
bool SelectTargetDisk(DiskIo& io, const std::string& path, std::uint32_t imageBytesPerSector = 0);

// Takes the writer's lock on the selected disk (see disk/file_identity.h)
// unless it holds it already. Reports "in use by another tolvin", or why the
// lock could not be taken, and returns false; nothing may then be written.
bool LockTargetDisk(DiskIo& io);

// Holds the writer's lock for a scope: takes it unless the disk holds it
// already, and gives back only what it took.
class DiskWriteScope {
public:
    explicit DiskWriteScope(DiskIo& io);
    ~DiskWriteScope();
    DiskWriteScope(const DiskWriteScope&) = delete;
    DiskWriteScope& operator=(const DiskWriteScope&) = delete;

    bool held() const { return held_; }

private:
    TargetDisk& disk_;
    bool held_ = false;
    bool took_ = false;
};

// "\\.\PhysicalDrive%d": how Windows names a physical drive by its number.
std::string PhysicalDrivePath(std::uint32_t number);

// A physical drive is named by its number, as the disk list shows it; an image
// file or a block device by its path.
bool NamedByNumber(const TargetDisk& disk);

}  // namespace tolvin
