// Putting a loader image where it belongs, safely: on a disk behind the
// disk's own partition table, or into a chain-loadable file.
//
// An install never writes a sector 0 whose partition table was not read from
// the disk in the same install, never writes over a partition, an extended
// boot record or past the disk's end, and writes sector 0 last: a failure
// part-way leaves the old sector 0, so the disk still boots what it booted.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/texts.h"
#include "config/loader_image.h"
#include "disk/target_disk.h"

namespace tolvin {

// Sector sizes the loader can run from: 512, 1024, 2048 and 4096 bytes.
bool LoaderSectorSize(std::uint32_t bytesPerSector);

// A run of sectors that holds something of the user's.
struct DiskExtent {
    std::uint64_t first;
    std::uint64_t count;
    std::string what;   // "partition slot 1", "logical partition 5", "extended boot record", "GPT partition 2"
    bool gpt = false;   // a part of a GPT disk: its headers, arrays, partitions or unallocated space
};

// What a disk holds that an install must leave alone: the four primary
// entries (the extended one whole), and the logical partitions and extended
// boot records of its chain. On a disk whose sector 0 holds a GPT protective
// entry, that entry is replaced by what the GPT layout takes (see
// gpt_placement.h). sector0 holds the disk's first sector.
std::vector<DiskExtent> OccupiedExtents(DiskIo& io, const std::uint8_t* sector0);

// The writes of an install, in the order they are made: the auxiliary
// sectors first, sector 0 last.
struct InstallPlan {
    std::uint32_t bytesPerSector = 0;
    std::uint32_t imageSectors = 0;         // n: sectors of the stored image
    std::uint32_t bootReadSectors = 0;      // what the boot stage reads from auxLba at start-up
    std::vector<PlacementRun> writes;
    std::string auxArea;                    // on a GPT disk: the free area that takes the auxiliary sectors
};

// Checks that the image's header can be placed on the target disk and plans
// the writes. Refuses, with the reason: a sector size the loader cannot run
// from; auxLba 0; an auxLba whose written run overlaps a partition or an
// extended boot record (or, on a GPT disk, anything but a free area: the
// refusal then names GPT and what is in the way); an auxLba whose boot-time
// read window runs past the end of the disk. extents are the disk's
// OccupiedExtents.
Failure PlanInstall(const TargetDisk& disk, const LoaderHeader& header, const std::vector<DiskExtent>& extents,
                    InstallPlan& plan);

// The values of auxLba that PlanInstall accepts for the header's itemCount on
// the target disk, as ranges of first..last LBA in increasing order (none
// when the sector size is refused).
std::vector<std::pair<std::uint64_t, std::uint64_t>> AcceptedAuxLbas(const TargetDisk& disk, const LoaderHeader& header,
                                                                     const std::vector<DiskExtent>& extents);

// Installs the image: reads sector 0 afresh and takes its partition table
// into the image, binds the entries to the disk's partitions (their GPT
// starts on a GPT disk, see gpt_entries.h), plans, writes the auxiliary sectors, then sector 0, then
// reads every written sector back and compares. Every failure is reported
// through io. Returns true when the image is on the disk as written.
bool InstallImage(DiskIo& io, LoaderImage& image);

// The writes of an install (or of a restore), in the order given, each run's
// sectors taken from bytes + imageOffset; then every run read back and
// compared. Failures are reported through io; true when all is on the disk.
bool WriteRunsVerified(DiskIo& io, const std::uint8_t* bytes, const std::vector<PlacementRun>& writes);

// Takes the disk's partition table (the 72 bytes from the disk signature to
// the boot signature of sector 0) into the image. False (reported) when
// sector 0 cannot be read; the image is then unchanged.
bool TakeMbrTail(DiskIo& io, LoaderImage& image);

// Saves the image's stored length (ImageLength of its itemCount) as a
// chain-loadable file, replacing an existing file only once the new content
// is written whole.
Failure SaveImageFile(const std::string& path, const LoaderImage& image);

}  // namespace tolvin
