// Finding and reading back a loader image that is installed on a disk or
// saved as a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "config/loader_image.h"
#include "disk/sector_device.h"

namespace tolvin {

struct InstalledImage {
    std::array<std::uint8_t, kImageSectorBytes> sector0{};
    std::uint16_t version = 0;              // DetectLoaderVersion of sector0; 0 = none
    std::optional<ImageLayout> layout;      // set when the version's settings can be read
    bool contiguous = false;                // image sector k follows sector 0 at LBA k
    std::vector<std::uint8_t> bytes;        // image bytes from offset 0, as far as they could be read
    Failure dataProblem;                    // why the data sectors were not read, if they were not
};

// Reads sector 0 and, for a readable version, the image's data sectors: from
// LBA 1 on when the image lies in one run (auxLba 1, or a saved file that
// carries signatureCopy at its place), else from the header's auxLba.
// Returns false only when sector 0 itself cannot be read, or the device's
// sectors are not a multiple of 512 bytes (status says why).
bool ReadInstalledImage(SectorDevice& device, InstalledImage& image, IoStatus& status);

// The image held by the bytes of a saved file (at most 16 KiB are looked at;
// a shorter file reads as zeros past its end).
InstalledImage InstalledImageFromBytes(const std::vector<std::uint8_t>& bytes);

// Whether the 16 bytes at copy are the loader's signature copy (letter case
// aside): the last bytes of an image's auxiliary code.
bool IsSignatureCopy(const std::uint8_t* copy);

// The settings stored in an image of the given layout, widened to the current
// header (the older 25-byte header has no heads and sectorsPerTrack: they read 0).
LoaderHeader HeaderOf(const std::uint8_t* imageBytes, const ImageLayout& layout);

// The settings of the loader a sector 0 of the given version holds, read by
// that version's layout; nothing for a version without a known layout.
std::optional<LoaderHeader> StoredHeader(const std::uint8_t* sector0, std::uint16_t version);

// Entry i (1-based) of an image of the given layout, widened to the current
// record; imageBytes must hold the whole entry table.
BootEntry EntryOf(const std::uint8_t* imageBytes, const ImageLayout& layout, unsigned i);

// Whether the image holds a configuration a session can take over: a version
// whose settings can be read, and not an old 0.1 menu of one row (which the
// defaults replace).
bool ConfigurationTakeable(const InstalledImage& installed);

// The configuration of a readable installed image in the current layout: the
// shipped loader code with its header defaults, overlaid with the stored
// settings (the older header keeps the shipped heads and sectorsPerTrack),
// every entry widened to the current record, the three rows, the digit glyphs
// (the shipped ones for layouts that have none), the records of the menu's
// items (1 .. itemCount - 1; the records past them stay zero) and sector
// 0's partition table. itemCount is clamped into 2..9, as the boot stage
// clamps it; whatever lies past the bytes that were read stays zero.
// installed.layout must be set.
void ConvertInstalledImage(const InstalledImage& installed, LoaderImage& out);

}  // namespace tolvin
