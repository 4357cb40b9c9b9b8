// A disk for fuzzing: the sectors that the input names, zeros everywhere
// else, on a disk of 2^32 sectors, so that every table, chain and record
// the input describes can be followed.
//
// Input format: records of a 4-byte little-endian LBA and the 512 bytes of
// that sector. An LBA with bit 31 set names a sector whose reads fail.
// A trailing part shorter than a record is ignored.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "common/le_bytes.h"
#include "disk/sector_device.h"

namespace tolvin::fuzz {

inline constexpr std::size_t kSectorBytes = 512;
inline constexpr std::size_t kRecordBytes = 4 + kSectorBytes;
inline constexpr std::uint32_t kFailingLba = 0x80000000u;

class SectorMap final : public SectorDevice {
public:
    SectorMap(const std::uint8_t* data, std::size_t size) {
        for (std::size_t at = 0; at + kRecordBytes <= size; at += kRecordBytes) {
            const std::uint32_t lba = GetLe32(data + at);
            if (lba & kFailingLba) {
                failing_.insert(lba & ~kFailingLba);
                continue;
            }
            sectors_[lba].assign(data + at + 4, data + at + kRecordBytes);
        }
    }

    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        if (lba >= kTotal || count > kTotal - lba) return IoStatus::Failure(22, "beyond the end");
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::uint32_t i = 0; i < count; ++i, out += kSectorBytes) {
            if (failing_.count(lba + i)) return IoStatus::Failure(5, "injected read error");
            const auto found = sectors_.find(lba + i);
            if (found == sectors_.end()) std::memset(out, 0, kSectorBytes);
            else std::memcpy(out, found->second.data(), kSectorBytes);
        }
        return IoStatus::Success();
    }
    IoStatus Write(std::uint64_t, const void*, std::uint32_t) override { return IoStatus::Failure(30, "read-only"); }
    DiskGeometry Geometry() const override { return {255, 63, kSectorBytes, kTotal}; }

private:
    static constexpr std::uint64_t kTotal = 1ull << 32;
    std::map<std::uint64_t, std::vector<std::uint8_t>> sectors_;
    std::set<std::uint64_t> failing_;
};

// Records every sector read from another device, to write a seed in the
// input format above.
class RecordingDevice final : public SectorDevice {
public:
    explicit RecordingDevice(SectorDevice& inner) : inner_(inner) {}
    IoStatus Read(std::uint64_t lba, void* buffer, std::uint32_t count) override {
        const IoStatus status = inner_.Read(lba, buffer, count);
        if (status && inner_.Geometry().bytesPerSector == kSectorBytes)
            for (std::uint32_t i = 0; i < count; ++i)
                seen[lba + i].assign(static_cast<const std::uint8_t*>(buffer) + i * kSectorBytes,
                                     static_cast<const std::uint8_t*>(buffer) + (i + 1) * kSectorBytes);
        return status;
    }
    IoStatus Write(std::uint64_t, const void*, std::uint32_t) override { return IoStatus::Failure(30, "read-only"); }
    DiskGeometry Geometry() const override { return inner_.Geometry(); }

    std::vector<std::uint8_t> Seed() const {
        std::vector<std::uint8_t> out;
        for (const auto& [lba, bytes] : seen) {
            if (lba >= kFailingLba) continue;
            std::uint8_t head[4];
            PutLe32(head, static_cast<std::uint32_t>(lba));
            out.insert(out.end(), head, head + 4);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        return out;
    }

    std::map<std::uint64_t, std::vector<std::uint8_t>> seen;

private:
    SectorDevice& inner_;
};

}  // namespace tolvin::fuzz
