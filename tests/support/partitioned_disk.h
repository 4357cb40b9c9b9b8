// The small partitioned disk of the command tests.
#pragma once

#include <cstdint>
#include <vector>

#include "common/le_bytes.h"
#include "tests/support/test_disk.h"

namespace tolvin::test {

inline constexpr std::uint64_t kPartitionedDiskSectors = 8192;   // 4 MiB

// FAT32 type at 2048 (4096 sectors, active), Linux at 6144 (1024 sectors),
// free space behind it; the gap after sector 0 is zero.
inline std::vector<std::uint8_t> PartitionedDisk(std::uint32_t signature = 0x5eed1234) {
    std::vector<std::uint8_t> bytes(kPartitionedDiskSectors * 512, 0);
    PutLe32(&bytes[0x1B8], signature);
    SetEntry(bytes.data(), 0, 0x0C, 2048, 4096, 0x80);
    SetEntry(bytes.data(), 1, 0x83, 6144, 1024);
    bytes[510] = 0x55;
    bytes[511] = 0xAA;
    return bytes;
}

}  // namespace tolvin::test
