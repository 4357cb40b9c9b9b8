// Where the loader's auxiliary sectors may go on a GPT disk, and what they
// must leave alone there.
//
// Only two kinds of place are free for them: the space between the primary
// GPT entry array and the first partition, and a BIOS boot partition that is
// empty (its first 2048 sectors, all that is offered, are zero) or already
// holds this loader's sectors. Everything else is
// taken: the primary header and array, every other partition, the space the
// GPT may still give to a partition, and the backup array and header. A disk
// whose primary GPT is damaged, or that has no sound GPT at all, offers no
// place: the table must be repaired first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/image_install.h"
#include "partitions/gpt_read.h"

namespace tolvin {

struct GptFreeArea {
    DiskExtent extent;
    bool biosBoot = false;           // an empty BIOS boot partition
};

struct GptLayout {
    std::vector<DiskExtent> taken;   // what an install must not write over
    std::vector<GptFreeArea> free;   // where the auxiliary sectors may go, in LBA order
};

// The layout of a disk whose sector 0 (given) holds a GPT protective entry,
// with its GPT as ReadGpt found it. Reads the BIOS boot partitions to see
// whether they are empty.
GptLayout LayOutGpt(DiskIo& io, const std::uint8_t* sector0, const GptTable& gpt);

// The free area that holds the run of count sectors at lba, or null.
const GptFreeArea* FreeAreaOf(const GptLayout& layout, std::uint64_t lba, std::uint64_t count);

// The auxLba a first install takes on this GPT disk for the header's menu: the
// start of the first empty BIOS boot partition that holds the run, else the
// first accepted auxLba in the gap after the entry array; 0 when there is none.
std::uint64_t PreferredGptAuxLba(const TargetDisk& disk, const LoaderHeader& header, const GptLayout& layout);

// For a first install on a GPT disk (sector 0 and its GPT given): the
// header's auxLba becomes PreferredGptAuxLba when there is a place (else it
// stays, and the install refuses with the disk's options).
void PlaceOnGptDisk(DiskIo& io, const std::uint8_t* sector0, const GptTable& gpt, LoaderHeader& header);

// Names in the plan the free area of a GPT disk (sector 0 given) that takes
// its auxiliary sectors; leaves it empty on other disks.
void NameGptAuxArea(DiskIo& io, const std::uint8_t* sector0, const LoaderHeader& header, InstallPlan& plan);

}  // namespace tolvin
