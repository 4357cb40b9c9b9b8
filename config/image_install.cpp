#include "config/image_install.h"

#include <algorithm>
#include <cstring>

#include "boot/blobs.h"
#include "common/ascii.h"
#include "common/mbr_layout.h"
#include "config/aux_run_contents.h"
#include "config/gpt_entries.h"
#include "config/gpt_placement.h"
#include "disk/file_bytes.h"
#include "partitions/partition_walk.h"

namespace tolvin {

namespace {

bool Overlaps(std::uint64_t first, std::uint64_t count, const DiskExtent& extent) {
    return count != 0 && extent.count != 0 && first < extent.first + extent.count && extent.first < first + count;
}

std::string RangeText(std::uint64_t first, std::uint64_t count) {
    return std::to_string(first) + ".." + std::to_string(first + count - 1);
}

// Sector 0 in a buffer of the disk's sector size (at least 512 bytes).
std::vector<std::uint8_t> SectorBufferFor(const TargetDisk& disk) {
    return std::vector<std::uint8_t>(std::max<std::size_t>(disk.bytesPerSector, kImageSectorBytes));
}

}  // namespace

bool LoaderSectorSize(std::uint32_t bytesPerSector) {
    return bytesPerSector >= kImageSectorBytes && bytesPerSector <= 4096 && (bytesPerSector & (bytesPerSector - 1)) == 0;
}

Failure ExtentName(const DiskExtent& extent) {
    const bool numbered = MessageText(extent.what).find("%d") != std::string::npos;
    return {extent.what, numbered ? std::to_string(extent.number) : std::string()};
}

std::vector<DiskExtent> OccupiedExtents(DiskIo& io, const std::uint8_t* sector0) {
    std::vector<DiskExtent> extents;
    const bool gpt = HasProtectiveEntry(sector0);
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const PartitionEntry entry = PartitionEntryAt(sector0, slot);
        if (entry.type == 0 || entry.sectorCount.get() == 0) continue;
        if (gpt && entry.type == kTypeGptProtective) continue;   // the GPT layout says what it covers
        extents.push_back({entry.lbaFirst.get(), entry.sectorCount.get(), kTextExtentPartitionSlot,
                           static_cast<std::uint32_t>(slot)});
    }
    // Logical partitions and their EBRs lie inside the extended partition on
    // a sound disk; a damaged chain may point elsewhere, and those sectors
    // are kept clear too.
    const PartitionWalkResult walk = WalkPartitionTables(io);
    for (const PartitionRecord& record : walk.records)
        if (!record.gpt && record.number >= 4 && record.sectors != 0)
            extents.push_back({record.firstLba, record.sectors, kTextExtentLogicalPartition,
                               static_cast<std::uint32_t>(record.number)});
    for (std::uint64_t ebr : walk.ebrLbas) extents.push_back({ebr, 1, kTextExtentEbr});
    if (gpt) {
        const GptLayout layout = LayOutGpt(io, sector0, walk.gpt);
        extents.insert(extents.end(), layout.taken.begin(), layout.taken.end());
    }
    return extents;
}

Failure PlanInstall(const TargetDisk& disk, const LoaderHeader& header, const std::vector<DiskExtent>& extents,
                    InstallPlan& plan) {
    plan = InstallPlan{};
    const std::uint32_t bytesPerSector = disk.bytesPerSector;
    if (!LoaderSectorSize(bytesPerSector)) return {kTextLoaderSectorSize, std::to_string(bytesPerSector)};
    const std::uint64_t auxLba = header.auxLba.get();
    if (auxLba == 0) return Failure(kTextAuxLbaOverSector0);
    const auto runs = PlanPlacement(auxLba, header.itemCount, bytesPerSector);
    if (!runs) return {kTextNoPlacement, std::to_string(auxLba)};

    plan.bytesPerSector = bytesPerSector;
    plan.imageSectors = ImageSectorCount(header.itemCount, bytesPerSector);
    plan.bootReadSectors = BootAuxSectorCount(bytesPerSector);
    // What the image puts after sector 0, as one run from auxLba.
    const std::uint64_t written = plan.imageSectors - 1;
    for (const DiskExtent& extent : extents)
        if (Overlaps(auxLba, written, extent))
            return extent.gpt ? WithSecondPart(Failure(kTextAuxOverlapsGpt, RangeText(auxLba, written)), ExtentName(extent))
                              : Failure(kTextAuxOverlaps, RangeText(auxLba, written));
    const std::uint64_t total = disk.device ? disk.device->Geometry().totalSectors : 0;
    if (total != 0 && (auxLba > total || total - auxLba < plan.bootReadSectors))
        return {kTextAuxPastEnd, RangeText(auxLba, plan.bootReadSectors)};

    // Everything but sector 0 first; sector 0 alone and last.
    for (const PlacementRun& run : *runs) {
        if (run.lba == 0 && run.sectorCount > 1)
            plan.writes.push_back({1, bytesPerSector, run.sectorCount - 1});
        else if (run.lba != 0)
            plan.writes.push_back(run);
    }
    plan.writes.push_back({0, 0, 1});
    return {};
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> AcceptedAuxLbas(const TargetDisk& disk, const LoaderHeader& header,
                                                                     const std::vector<DiskExtent>& extents) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> accepted;
    const std::uint32_t bytesPerSector = disk.bytesPerSector;
    const std::uint64_t total = disk.device ? disk.device->Geometry().totalSectors : 0;
    if (!LoaderSectorSize(bytesPerSector) || total == 0) return accepted;
    const std::uint64_t written = ImageSectorCount(header.itemCount, bytesPerSector) - 1;
    const std::uint64_t bootRead = BootAuxSectorCount(bytesPerSector);
    if (total < bootRead + 1) return accepted;
    const std::uint64_t last = total - bootRead;   // the boot-time read stays on the disk
    // The auxLba values whose written run would overlap each extent, in order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> refused;
    for (const DiskExtent& extent : extents)
        if (extent.count != 0)
            refused.push_back({extent.first + 1 > written ? extent.first + 1 - written : 1, extent.first + extent.count - 1});
    std::sort(refused.begin(), refused.end());
    std::uint64_t next = 1;
    for (const auto& [first, end] : refused) {
        if (first > next) accepted.push_back({next, std::min(first - 1, last)});
        next = std::max(next, end + 1);
        if (next > last) break;
    }
    if (next <= last) accepted.push_back({next, last});
    std::erase_if(accepted, [](const auto& range) { return range.first > range.second; });
    return accepted;
}

namespace {

// Whether a sector 0 starts without anything from the sectors after it.
bool SectorZeroStandsAlone(const std::uint8_t* sector0, bool othersHoldData) {
    const auto conventional = ConventionalMbrBlob();
    if (conventional.size() >= kMbrDiskSignatureOffset &&
        std::equal(conventional.begin(), conventional.begin() + kMbrDiskSignatureOffset, sector0))
        return true;
    const std::size_t signatureLength = sizeof(kLoaderSignature) - 1;
    const bool loader = EqualsIgnoringAsciiCase(sector0 + offsetof(LoaderBootSector, signature), kLoaderSignature,
                                                signatureLength);
    return !loader && !othersHoldData;
}

}  // namespace

std::vector<PlacementRun> OrderedWrites(const std::vector<PlacementRun>& runs, const std::uint8_t* bytes,
                                        std::uint32_t bytesPerSector) {
    std::vector<PlacementRun> others;
    std::vector<PlacementRun> sector0;
    bool othersHoldData = false;
    for (const PlacementRun& run : runs) {
        if (run.lba == 0) {
            sector0.push_back(run);
            continue;
        }
        others.push_back(run);
        const std::uint8_t* first = bytes + run.imageOffset;
        othersHoldData = othersHoldData ||
                         std::any_of(first, first + std::size_t{run.sectorCount} * bytesPerSector,
                                     [](std::uint8_t b) { return b != 0; });
    }
    if (sector0.size() != 1 || sector0[0].sectorCount != 1) return runs;   // no lone sector 0: nothing to place
    const bool first = SectorZeroStandsAlone(bytes + sector0[0].imageOffset, othersHoldData);
    others.insert(first ? others.begin() : others.end(), sector0[0]);
    return others;
}

bool TakeMbrTail(DiskIo& io, LoaderImage& image) {
    std::vector<std::uint8_t> sector = SectorBufferFor(io.disk);
    if (!ReadSectors(io, 0, sector.data(), 1)) return false;
    std::memcpy(&image.sector0.mbrTail, sector.data() + offsetof(LoaderBootSector, mbrTail), sizeof(MbrTail));
    return true;
}

namespace {

// Whether the auxiliary run may be written: it holds nothing of anyone else's,
// or the user agrees to lose what it holds. False too when it cannot be read.
bool ForeignSectorsAccepted(DiskIo& io, const InstallPlan& plan, const std::uint8_t* sector0) {
    std::vector<ForeignSectors> foreign;
    if (!FindForeignSectors(io, plan, sector0, foreign)) return false;
    if (foreign.empty()) return true;
    std::string runs;
    for (const ForeignSectors& run : foreign) runs += (runs.empty() ? "" : "; ") + ForeignSectorsText(run, io.language);
    return io.reporter.Question(FormatText(MessageText(kTextForeignSectorsQuestion, io.language), {TextArg{runs}}));
}

}  // namespace

bool InstallImage(DiskIo& io, LoaderImage& image, WriteProgress* progress, bool askAboutForeignSectors) {
    const DiskWriteScope writing(io);
    if (!writing.held()) return false;
    if (!LoaderSectorSize(io.disk.bytesPerSector)) {
        io.reporter.Error(FailureText({kTextLoaderSectorSize, std::to_string(io.disk.bytesPerSector)}, io.language));
        return false;
    }
    std::vector<std::uint8_t> sector0 = SectorBufferFor(io.disk);
    if (!ReadSectors(io, 0, sector0.data(), 1)) return false;   // nothing written: the table could not be kept
    std::memcpy(&image.sector0.mbrTail, sector0.data() + offsetof(LoaderBootSector, mbrTail), sizeof(MbrTail));
    if (const Failure refused = BindPartitionStarts(io, sector0.data(), image); refused.failed()) {
        io.reporter.Error(FailureText(refused, io.language));
        return false;
    }

    InstallPlan plan;
    const Failure refused = PlanInstall(io.disk, image.sector0.header, OccupiedExtents(io, sector0.data()), plan);
    if (refused.failed()) {
        io.reporter.Error(FailureText(refused, io.language));
        return false;
    }
    if (askAboutForeignSectors && !ForeignSectorsAccepted(io, plan, sector0.data())) return false;
    SealImage(image);
    return WriteRunsVerified(io, image.bytes(), OrderedWrites(plan.writes, image.bytes(), io.disk.bytesPerSector),
                             progress);
}

bool WriteRunsVerified(DiskIo& io, const std::uint8_t* bytes, const std::vector<PlacementRun>& writes,
                       WriteProgress* progress) {
    WriteProgress local;
    WriteProgress& done = progress ? *progress : local;
    done = WriteProgress{};
    for (const PlacementRun& run : writes) {
        if (!WriteSectors(io, run.lba, bytes + run.imageOffset, run.sectorCount)) {
            done.writeFailed = true;
            done.failedLba = run.lba;
            return false;
        }
        ++done.runsWritten;
    }

    for (const PlacementRun& run : writes) {
        std::vector<std::uint8_t> check(std::size_t{run.sectorCount} * io.disk.bytesPerSector);
        const bool read = ReadSectors(io, run.lba, check.data(), run.sectorCount);
        if (read && std::equal(check.begin(), check.end(), bytes + run.imageOffset)) continue;
        if (read) io.reporter.Error(FailureText({kTextInstallVerifyFailed, std::to_string(run.lba)}, io.language));
        done.checkFailed = true;
        done.failedLba = run.lba;
        return false;
    }
    return true;
}

Failure SaveImageFile(const std::string& path, LoaderImage& image) {
    SealImage(image);
    std::string systemText;
    if (!ReplaceFileBytes(path, image.bytes(), ImageLength(image.sector0.header.itemCount), systemText))
        return {kTextCannotWriteFile, path, systemText};
    return {};
}

}  // namespace tolvin
