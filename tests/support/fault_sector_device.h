// Sector devices for tests: a disk held in memory, and a wrapper that makes
// chosen transfers fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "disk/sector_device.h"

namespace tolvin::test {

// A disk of whole sectors in memory. Transfers past the end fail.
class MemorySectorDevice final : public SectorDevice {
public:
    MemorySectorDevice(std::uint64_t sectors, std::uint32_t bytesPerSector = 512)
        : bytes(sectors * bytesPerSector), bytesPerSector_(bytesPerSector) {}

    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        if (!Fits(lba, count)) return IoStatus::Failure(22, "beyond the end of the disk");
        std::memcpy(buffer, bytes.data() + lba * bytesPerSector_, std::size_t{count} * bytesPerSector_);
        ++reads;
        return IoStatus::Success();
    }
    IoStatus Write(std::uint64_t lba, const void* buffer, std::uint32_t count) override {
        if (!Fits(lba, count)) return IoStatus::Failure(22, "beyond the end of the disk");
        std::memcpy(bytes.data() + lba * bytesPerSector_, buffer, std::size_t{count} * bytesPerSector_);
        ++writes;
        return IoStatus::Success();
    }
    DiskGeometry Geometry() const override {
        return {kImageHeads, kImageSectorsPerTrack, bytesPerSector_, bytes.size() / bytesPerSector_};
    }

    std::uint8_t* Sector(std::uint64_t lba) { return bytes.data() + lba * bytesPerSector_; }

    std::vector<std::uint8_t> bytes;
    unsigned reads = 0, writes = 0;

private:
    bool Fits(std::uint64_t lba, std::uint32_t count) const {
        const std::uint64_t total = bytes.size() / bytesPerSector_;
        return lba < total && count <= total - lba;
    }
    std::uint32_t bytesPerSector_;
};

// Passes transfers on to another device, except those it is told to fail:
// every transfer (the disk cannot be opened), reads or writes touching
// chosen LBAs, the n-th read or write, or all writes. A failing transfer may be made "short": it
// moves the first half of its bytes before it fails.
class FaultySectorDevice final : public SectorDevice {
public:
    explicit FaultySectorDevice(SectorDevice& inner) : inner_(inner) {}

    bool failOpen = false;
    bool failAllWrites = false;
    bool shortTransfers = false;
    std::set<std::uint64_t> failReadsAt, failWritesAt;
    unsigned failNthRead = 0, failNthWrite = 0;   // 1-based number of the one transfer to fail; 0 = none
    unsigned readsSeen = 0, writesSeen = 0;
    std::uint32_t errorCode = 5;
    std::string errorText = "Input/output error";

    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        if (failOpen) return IoStatus::OpenFailure(errorCode, errorText);
        const bool nth = ++readsSeen == failNthRead;
        if (Touches(failReadsAt, lba, count) || nth) {
            if (shortTransfers) {
                std::vector<std::uint8_t> all = Scratch(count);
                if (inner_.Read(lba, all.data(), count)) std::memcpy(buffer, all.data(), all.size() / 2);
            }
            return IoStatus::Failure(errorCode, errorText);
        }
        return inner_.Read(lba, buffer, count);
    }
    IoStatus Write(std::uint64_t lba, const void* buffer, std::uint32_t count) override {
        if (failOpen) return IoStatus::OpenFailure(errorCode, errorText);
        const bool nth = ++writesSeen == failNthWrite;
        if (failAllWrites || Touches(failWritesAt, lba, count) || nth) {
            if (shortTransfers) {
                std::vector<std::uint8_t> all = Scratch(count);
                if (inner_.Read(lba, all.data(), count)) {
                    std::memcpy(all.data(), buffer, all.size() / 2);
                    inner_.Write(lba, all.data(), count);
                }
            }
            return IoStatus::Failure(errorCode, errorText);
        }
        return inner_.Write(lba, buffer, count);
    }
    DiskGeometry Geometry() const override { return inner_.Geometry(); }

private:
    static bool Touches(const std::set<std::uint64_t>& lbas, std::uint64_t lba, std::uint32_t count) {
        return std::any_of(lbas.begin(), lbas.end(), [&](std::uint64_t x) { return x >= lba && x - lba < count; });
    }
    std::vector<std::uint8_t> Scratch(std::uint32_t count) const {
        return std::vector<std::uint8_t>(std::size_t{count} * inner_.Geometry().bytesPerSector);
    }
    SectorDevice& inner_;
};

}  // namespace tolvin::test
