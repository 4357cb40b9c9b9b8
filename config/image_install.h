// Putting a loader image where it belongs, safely: on a disk behind the
// disk's own partition table, or into a chain-loadable file.
//
// An install never writes a sector 0 whose partition table was not read from
// the disk in the same install, never writes over a partition, an extended
// boot record or past the disk's end, and writes sector 0 last: a failure
// part-way leaves the old sector 0, so the disk still boots what it booted.
#pragma once

#include <cstdint>
#include <optional>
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
    TextId what = kTextNone;    // its name: "partition slot %d", "extended boot record", "GPT partition %d", ...
    std::uint32_t number = 0;   // the number of a name that has one
    bool gpt = false;           // a part of a GPT disk: its headers, arrays, partitions or unallocated space
};

// The extent's name, to be told in the user's language.
Failure ExtentName(const DiskExtent& extent);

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
    std::optional<DiskExtent> auxArea;      // on a GPT disk: the free area that takes the auxiliary sectors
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

// The order in which writes that put a sector 0 and other sectors on a disk
// are made, so that an interruption at any step leaves a disk that boots
// or stops with a message. bytes holds the runs' sectors at their
// imageOffset; the run at LBA 0 is sector 0. A sector 0 of this loader (any
// version) reads the sectors after it at start-up: it goes last, once they
// are in place. A sector 0 that needs nothing after it goes first, so that
// it boots from the first step on: the conventional MBR program, or any
// other program when the other runs hold nothing but zeros. Another boot
// program over runs that hold data (another loader's code in the sectors
// after sector 0) goes last as well, as its own installer writes it. The
// runs keep their order otherwise.
std::vector<PlacementRun> OrderedWrites(const std::vector<PlacementRun>& runs, const std::uint8_t* bytes,
                                        std::uint32_t bytesPerSector);

// How far the writes of an install (or a restore) got before they stopped:
// what the disk holds now follows from it.
struct WriteProgress {
    std::size_t runsWritten = 0;   // runs written whole, in the order given
    bool writeFailed = false;      // writing run runsWritten failed: it may be written in part
    bool checkFailed = false;      // every run was written, but one did not read back as written
    std::uint64_t failedLba = 0;   // first LBA of the run that failed
};

// Installs the image: reads sector 0 afresh and takes its partition table
// into the image, binds the entries to the disk's partitions (their GPT
// starts on a GPT disk, see gpt_entries.h), plans, seals it (SealImage),
// writes the auxiliary sectors, then sector 0, then reads every written
// sector back and compares. Every failure is reported through io. Returns
// true when the image is on the disk as written. Holds the disk's writer's
// lock (disk/target_disk.h) throughout; progress, when given, receives how
// far the writes got. With askAboutForeignSectors, sectors of the auxiliary
// run that hold something else (see aux_run_contents.h) are named in a
// question first, and nothing is written unless the user agrees.
bool InstallImage(DiskIo& io, LoaderImage& image, WriteProgress* progress = nullptr,
                  bool askAboutForeignSectors = false);

// The writes of an install (or of a restore), in the order given, each run's
// sectors taken from bytes + imageOffset; then every run read back and
// compared. Failures are reported through io; true when all is on the disk.
bool WriteRunsVerified(DiskIo& io, const std::uint8_t* bytes, const std::vector<PlacementRun>& writes,
                       WriteProgress* progress = nullptr);

// Takes the disk's partition table (the 72 bytes from the disk signature to
// the boot signature of sector 0) into the image. False (reported) when
// sector 0 cannot be read; the image is then unchanged.
bool TakeMbrTail(DiskIo& io, LoaderImage& image);

// Seals the image (SealImage) and saves its stored length (ImageLength of
// its itemCount) as a chain-loadable file, replacing an existing file only
// once the new content is written whole.
Failure SaveImageFile(const std::string& path, LoaderImage& image);

}  // namespace tolvin
