#include "config/disk_backup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>

#include "common/le_bytes.h"
#include "common/mbr_layout.h"
#include "common/utf8_path.h"
#include "disk/file_bytes.h"
#include "partitions/gpt_read.h"
#include "partitions/gpt_types.h"

namespace tolvin {

namespace {

constexpr char kMagic[16] = "TOLVIN backup";
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kFixedBytes = 108;
constexpr std::size_t kRunBytes = 16;
constexpr std::size_t kHashBytes = 8;

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

MbrTail TailOf(const std::uint8_t* sector0) {
    MbrTail tail;
    std::memcpy(&tail, sector0 + offsetof(LoaderBootSector, mbrTail), sizeof(MbrTail));
    return tail;
}

std::vector<std::uint8_t> SectorZero(const TargetDisk& disk) {
    return std::vector<std::uint8_t>(std::max<std::size_t>(disk.bytesPerSector, kImageSectorBytes));
}

}  // namespace

bool TakeBackup(DiskIo& io, const InstallPlan& plan, DiskBackup& backup) {
    backup = DiskBackup{};
    backup.bytesPerSector = io.disk.bytesPerSector;
    backup.totalSectors = io.disk.device ? io.disk.device->Geometry().totalSectors : 0;
    for (const PlacementRun& write : plan.writes) {
        const std::size_t offset = backup.data.size();
        backup.data.resize(offset + std::size_t{write.sectorCount} * backup.bytesPerSector);
        if (!ReadSectors(io, write.lba, backup.data.data() + offset, write.sectorCount)) return false;
        backup.runs.push_back({write.lba, static_cast<std::uint32_t>(offset), write.sectorCount});
        if (write.lba == 0) backup.table = TailOf(backup.data.data() + offset);
    }
    return true;
}

std::vector<std::uint8_t> EncodeBackup(const DiskBackup& backup) {
    std::vector<std::uint8_t> out(kFixedBytes + backup.runs.size() * kRunBytes);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    PutLe32(&out[16], kFormat);
    PutLe32(&out[20], backup.bytesPerSector);
    PutLe64(&out[24], backup.totalSectors);
    std::memcpy(&out[32], &backup.table, sizeof(MbrTail));
    PutLe32(&out[104], static_cast<std::uint32_t>(backup.runs.size()));
    for (std::size_t i = 0; i < backup.runs.size(); ++i) {
        PutLe64(&out[kFixedBytes + i * kRunBytes], backup.runs[i].lba);
        PutLe32(&out[kFixedBytes + i * kRunBytes + 8], backup.runs[i].sectorCount);
    }
    out.insert(out.end(), backup.data.begin(), backup.data.end());
    const std::uint64_t hash = Fnv1a(out.data(), out.size());
    out.resize(out.size() + kHashBytes);
    PutLe64(&out[out.size() - kHashBytes], hash);
    return out;
}

Failure WriteBackupFile(const DiskBackup& backup, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EncodeBackup(backup);
    std::string systemText;
    bool existed = false;
    if (CreateFileBytes(path, bytes.data(), bytes.size(), systemText, existed)) return {};
    if (existed) return {kTextBackupExists, path};
    return {kTextBackupNotSaved, path, systemText};
}

std::string BackupFileName(const std::string& diskPath, std::chrono::system_clock::time_point when) {
    std::string name = Utf8FromPath(PathFromUtf8(diskPath).filename());
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    const auto micro =
        std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count() % 1000000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char stamp[48];
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::snprintf(stamp + length, sizeof stamp - length, ".%06lld", static_cast<long long>(micro < 0 ? 0 : micro));
    return "backup-" + name + "-" + stamp + ".bin";
}

Failure WriteBackupInFolder(const DiskBackup& backup, const std::string& folder, const std::string& diskPath,
                            std::string& path) {
    std::string systemText;
    if (!MakeFolders(folder, systemText)) return {kTextBackupNotSaved, folder, systemText};
    const std::string first =
        Utf8FromPath(PathFromUtf8(folder) / BackupFileName(diskPath, std::chrono::system_clock::now()));
    const std::string stem = first.substr(0, first.size() - 4);   // without ".bin"
    for (unsigned counter = 1; counter <= 1000; ++counter) {
        path = counter == 1 ? first : stem + "-" + std::to_string(counter) + ".bin";
        const Failure failure = WriteBackupFile(backup, path);
        if (failure.text != kTextBackupExists) return failure;
    }
    return {kTextBackupExists, path};
}

Failure DecodeBackup(const std::vector<std::uint8_t>& bytes, const std::string& name, DiskBackup& backup) {
    const Failure damaged(kTextBackupDamaged, name);
    backup = DiskBackup{};
    if (bytes.size() < kFixedBytes + kHashBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
        GetLe32(&bytes[16]) != kFormat)
        return damaged;
    const std::size_t body = bytes.size() - kHashBytes;
    if (GetLe64(&bytes[body]) != Fnv1a(bytes.data(), body)) return damaged;
    backup.bytesPerSector = GetLe32(&bytes[20]);
    backup.totalSectors = GetLe64(&bytes[24]);
    std::memcpy(&backup.table, &bytes[32], sizeof(MbrTail));
    const std::uint64_t runCount = GetLe32(&bytes[104]);
    if (backup.bytesPerSector < kImageSectorBytes || runCount == 0 || runCount > 16 ||
        kFixedBytes + runCount * kRunBytes > body)
        return damaged;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < runCount; ++i) {
        const std::uint8_t* run = &bytes[kFixedBytes + i * kRunBytes];
        const std::uint64_t lba = GetLe64(run);
        const std::uint32_t count = GetLe32(run + 8);
        if (count == 0 || count > 64 || lba > backup.totalSectors || backup.totalSectors - lba < count) return damaged;
        backup.runs.push_back({lba, static_cast<std::uint32_t>(offset), count});
        offset += std::uint64_t{count} * backup.bytesPerSector;
    }
    const std::size_t dataStart = kFixedBytes + runCount * kRunBytes;
    if (dataStart + offset != body || backup.runs.back().lba != 0) return damaged;   // sector 0 is written last
    backup.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataStart), bytes.begin() + static_cast<std::ptrdiff_t>(body));
    return {};
}

Failure CheckBackupFits(DiskIo& io, const std::uint8_t* sector0, const DiskBackup& backup) {
    const MbrTail now = TailOf(sector0);
    const std::uint64_t total = io.disk.device ? io.disk.device->Geometry().totalSectors : 0;
    if (backup.bytesPerSector != io.disk.bytesPerSector || backup.totalSectors != total ||
        now.diskSignature.get() != backup.table.diskSignature.get())
        return Failure(kTextBackupOtherDisk);
    if (std::memcmp(&now, &backup.table, sizeof(MbrTail)) != 0) return Failure(kTextBackupTableChanged);
    // The protective table of a GPT disk stays the same when partitions are
    // made or removed: what the GPT holds now must be clear of the sectors
    // that go back (a BIOS boot partition is where the loader itself lives).
    if (!HasProtectiveEntry(sector0)) return {};
    const GptTable gpt = ReadGpt(io);
    for (const GptPartition& partition : gpt.partitions) {
        if (partition.sectors() == 0 || IsBiosBootType(partition.type)) continue;
        for (const PlacementRun& run : backup.runs)
            if (run.lba != 0 && run.lba <= partition.lastLba && partition.firstLba < run.lba + run.sectorCount)
                return Failure(kTextBackupTableChanged);
    }
    return {};
}

bool RestoreBackup(DiskIo& io, const DiskBackup& backup) {
    const DiskWriteScope writing(io);
    if (!writing.held()) return false;
    std::vector<std::uint8_t> sector0 = SectorZero(io.disk);
    if (!ReadSectors(io, 0, sector0.data(), 1)) return false;
    const Failure refused = CheckBackupFits(io, sector0.data(), backup);
    if (refused.failed()) {
        io.reporter.Error(FailureText(refused, io.language));
        return false;
    }
    const std::uint8_t* bytes = backup.data.data();
    return WriteRunsVerified(io, bytes, OrderedWrites(backup.runs, bytes, backup.bytesPerSector));
}

}  // namespace tolvin
