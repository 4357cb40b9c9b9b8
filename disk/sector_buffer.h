// A buffer of whole sectors of the target disk, for ReadSectors.
//
// Each sector takes the disk's bytes per sector, and never fewer than 512
// bytes, so that the 512-byte records of a boot sector or a partition table
// can be read from the buffer whatever the disk reports.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "disk/target_disk.h"

namespace tolvin {

class SectorBuffer {
public:
    static constexpr std::size_t kMinSectorBytes = 512;

    explicit SectorBuffer(const TargetDisk& disk, std::uint32_t sectors = 1)
        : bytesPerSector_(disk.bytesPerSector),
          sectors_(sectors),
          bytes_(std::size_t{sectors} * std::max<std::size_t>(disk.bytesPerSector, kMinSectorBytes)) {}

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

    // The disk's bytes per sector that the buffer was made for (0 when the
    // disk reported none), and the number of sectors it holds.
    std::uint32_t bytesPerSector() const { return bytesPerSector_; }
    std::uint32_t sectors() const { return sectors_; }

private:
    std::uint32_t bytesPerSector_;
    std::uint32_t sectors_;
    std::vector<std::uint8_t> bytes_;
};

// Fills the buffer with buffer.sectors() sectors from lba (see ReadSectors).
inline bool ReadSectors(DiskIo& io, std::uint64_t lba, SectorBuffer& buffer) {
    return ReadSectors(io, lba, buffer.data(), buffer.sectors());
}

}  // namespace tolvin
