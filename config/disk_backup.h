// A backup of the sectors that an install overwrites, with the identity of
// the disk they came from, and putting them back.
//
// File layout (little-endian):
//   0   16  "TOLVIN backup" NUL-padded
//   16   4  format (1)
//   20   4  bytes per sector
//   24   8  sectors of the disk
//   32  72  sector 0's disk signature, partition table and boot signature (MbrTail)
//  104   4  number of runs R
//  108  16R runs: first LBA (8), sector count (4), zero (4); sector 0 last
//   ..      the runs' sectors, one after another
//   ..   8  FNV-1a hash of everything before it
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/texts.h"
#include "config/image_install.h"
#include "config/loader_image.h"
#include "disk/target_disk.h"

namespace tolvin {

struct DiskBackup {
    std::uint32_t bytesPerSector = 0;
    std::uint64_t totalSectors = 0;
    MbrTail table{};                    // sector 0's table when the backup was made
    std::vector<PlacementRun> runs;     // imageOffset: where the run's sectors start in data
    std::vector<std::uint8_t> data;
};

// Reads the sectors that the plan's writes will overwrite, in the plan's
// order, with the disk's identity. False (reported through io) when a sector
// cannot be read.
bool TakeBackup(DiskIo& io, const InstallPlan& plan, DiskBackup& backup);

std::vector<std::uint8_t> EncodeBackup(const DiskBackup& backup);

// Writes the backup as a new file: an existing file is never replaced.
// Fails with kTextBackupExists (detail: path) when path is taken, else with
// kTextBackupNotSaved and the system's text.
Failure WriteBackupFile(const DiskBackup& backup, const std::string& path);

// Writes the backup as a new file in folder (made when missing), named
// backup-<disk file name>-<local date>-<time>.<microseconds>.bin, with -2,
// -3, ... before ".bin" when that name is taken. path receives the name.
Failure WriteBackupInFolder(const DiskBackup& backup, const std::string& folder, const std::string& diskPath,
                            std::string& path);
// The name WriteBackupInFolder tries first for a backup made at `when`.
std::string BackupFileName(const std::string& diskPath, std::chrono::system_clock::time_point when);
// Fails with kTextBackupDamaged (detail: name) when the bytes are no
// complete, unchanged backup, or describe runs past the disk they came from.
Failure DecodeBackup(const std::vector<std::uint8_t>& bytes, const std::string& name, DiskBackup& backup);

// Whether the backup may go back onto the target disk as it is now: the
// same sector size, size and disk signature (else kTextBackupOtherDisk),
// the same partition table and, on a GPT disk, no partition of the GPT over
// the sectors that go back (else kTextBackupTableChanged). sector0 holds the
// disk's first sector.
Failure CheckBackupFits(DiskIo& io, const std::uint8_t* sector0, const DiskBackup& backup);

// Under the writer's lock: reads sector 0, checks that the backup fits the disk and writes its runs
// back in the order OrderedWrites gives (a loader's sector 0 last, the
// conventional MBR first), then reads them back and compares.
// Every failure is reported through io; true when the disk holds the backup.
bool RestoreBackup(DiskIo& io, const DiskBackup& backup);

}  // namespace tolvin
