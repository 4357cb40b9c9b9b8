// Sector 0 of the target disk: whether it holds a usable partition table,
// and putting the conventional MBR program back in front of that table.
#pragma once

#include <cstdint>
#include <span>

#include "disk/target_disk.h"

namespace tolvin {

// CheckDiskState's answers besides an LBA.
inline constexpr std::uint32_t kDiskStateInvalidTable = 0;
inline constexpr std::uint32_t kDiskStateNoTable = 0xFFFFFFFF;   // unreadable, or no entry has a start LBA

// Sector 0 is handled in buffers of this size; disks with larger sectors are refused.
inline constexpr std::uint32_t kMaxMbrSectorBytes = 4096;

// The smallest non-zero start LBA of the four primary entries; 0 when a boot
// indicator is neither 0x00 nor 0x80; 0xFFFFFFFF when sector 0 cannot be read
// or no entry has a non-zero start LBA.
std::uint32_t CheckDiskState(DiskIo& io);

// True when CheckDiskState's answer allows installing and rebuilding.
inline bool DiskStateUsable(std::uint32_t state) { return state != kDiskStateInvalidTable && state != kDiskStateNoTable; }

// Asks the user and takes the writer's lock, then writes the conventional MBR program (bytes 0..439 of
// program, which must be a 512-byte sector) to sector 0, keeping the disk's
// bytes 440..509 (disk signature and partition table), setting 0x55 0xAA at
// 510 and zeroing the rest of a larger sector; reads the sector back to
// verify it and reports the outcome. Returns true when the MBR was rebuilt.
bool RebuildMbr(DiskIo& io, std::span<const std::uint8_t> program);
// As above with the program built into this configurator.
bool RebuildMbr(DiskIo& io);

}  // namespace tolvin
