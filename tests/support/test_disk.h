// Target disks for tests: one held in memory (with fault injection), or an
// image file; each with a recording reporter and the DiskIo over both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "disk/target_disk.h"
#include "common/mbr_layout.h"
#include "tests/support/fault_sector_device.h"
#include "tests/support/recording_reporter.h"

namespace tolvin::test {

// Hands transfers to a device that the test owns.
class SectorDeviceRef final : public SectorDevice {
public:
    explicit SectorDeviceRef(SectorDevice& device) : device_(device) {}
    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        return device_.Read(lba, buffer, count);
    }
    IoStatus Write(std::uint64_t lba, const void* buffer, std::uint32_t count) override {
        return device_.Write(lba, buffer, count);
    }
    DiskGeometry Geometry() const override { return device_.Geometry(); }

private:
    SectorDevice& device_;
};

// A disk in memory; faults are set on `faults`, contents read and written through `memory`.
struct MemoryDisk {
    explicit MemoryDisk(std::uint64_t sectors, std::uint32_t bytesPerSector = 512, bool answer = true)
        : memory(sectors, bytesPerSector), faults(memory), reporter(answer) {
        disk.devicePath = "memory";
        disk.device = std::make_unique<SectorDeviceRef>(faults);
        ReadDiskGeometry(disk);
    }
    MemorySectorDevice memory;
    FaultySectorDevice faults;
    RecordingReporter reporter;
    TargetDisk disk;
    DiskIo io{disk, reporter};
};

// An image file made the target disk (the test checks `selected`).
struct ImageDisk {
    explicit ImageDisk(const std::string& path, std::uint32_t bytesPerSector = 0) {
        selected = SelectTargetDisk(io, path, bytesPerSector);
    }
    RecordingReporter reporter;
    TargetDisk disk;
    DiskIo io{disk, reporter};
    bool selected = false;
};

// Writes a partition entry into a sector's table.
inline void SetEntry(std::uint8_t* sector, std::size_t slot, std::uint8_t type, std::uint32_t start,
                     std::uint32_t count, std::uint8_t status = 0) {
    PartitionEntry entry{};
    entry.status = status;
    entry.type = type;
    entry.lbaFirst = start;
    entry.sectorCount = count;
    StoreLayout(entry, sector + kMbrTableOffset + slot * sizeof(PartitionEntry));
    sector[kMbrBootSignatureOffset] = 0x55;
    sector[kMbrBootSignatureOffset + 1] = 0xAA;
}

// An EBR at lba: a logical partition (relative to the EBR) and a link to
// the next EBR (relative to the extended partition's start; 0: none).
inline void SetEbr(MemoryDisk& m, std::uint32_t lba, std::uint8_t type, std::uint32_t start, std::uint32_t count,
                   std::uint32_t next) {
    SetEntry(m.memory.Sector(lba), 0, type, start, count);
    SetEntry(m.memory.Sector(lba), 1, next ? 0x05 : 0, next, next ? 100 : 0);
}

}  // namespace tolvin::test
