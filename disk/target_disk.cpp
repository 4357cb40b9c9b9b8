#include "disk/target_disk.h"

namespace tolvin {

namespace {

// The reason after a message prefix. The prefixes end in "!" or ":"; the
// front end chooses what stands between the two (nothing in a message box, a
// space on a terminal).
std::string WithReason(const DiskIo& io, const std::string& prefix, const IoStatus& status) {
    const std::string text = IoStatusText(status, io.language);
    return text.empty() ? prefix : prefix + io.systemTextSeparator + text;
}

IoStatus NoDiskSelected() { return IoStatus::OpenRefused(0, {kTextNoDiskSelected}); }

}  // namespace

void ReportDiskFailure(DiskIo& io, const IoStatus& status, std::uint64_t lba, TextId transferText) {
    if (status.atOpen) {
        io.reporter.Error(WithReason(io, MessageText(kTextCannotOpenDisk, io.language), status));
        return;
    }
    // The sector number is shown as the signed value of its low 32 bits.
    const auto shown = static_cast<std::int32_t>(static_cast<std::uint32_t>(lba));
    io.reporter.Error(WithReason(io, FormatText(MessageText(transferText, io.language), shown), status));
}

bool ReadSectors(DiskIo& io, std::uint64_t lba, void* buffer, std::uint32_t count) {
    const IoStatus status = io.disk.device ? io.disk.device->Read(lba, buffer, count) : NoDiskSelected();
    if (!status) ReportDiskFailure(io, status, lba, kTextErrorReadSector);
    return status.ok;
}

bool WriteSectors(DiskIo& io, std::uint64_t lba, const void* buffer, std::uint32_t count) {
    const IoStatus status = io.disk.device ? io.disk.device->Write(lba, buffer, count) : NoDiskSelected();
    if (!status) ReportDiskFailure(io, status, lba, kTextErrorWriteSector);
    return status.ok;
}

bool ReadSectorsAt(DiskIo& io, std::uint32_t base, std::uint32_t offset, void* buffer, std::uint32_t count) {
    return ReadSectors(io, std::uint64_t{base} + offset, buffer, count);
}

bool ReadDiskGeometry(TargetDisk& disk) {
    if (!disk.device) return false;
    const DiskGeometry geometry = disk.device->Geometry();
    if (geometry.bytesPerSector == 0) return false;
    disk.heads = geometry.heads;
    disk.sectorsPerTrack = geometry.sectorsPerTrack;
    disk.bytesPerSector = geometry.bytesPerSector;
    return true;
}

bool SelectTargetDisk(DiskIo& io, const std::string& path, std::uint32_t imageBytesPerSector) {
    IoStatus status;
    auto device = OpenSectorFile(path, status, imageBytesPerSector);
    if (!device) {
        io.disk.devicePath.clear();
        io.disk.device.reset();
        io.disk.writerLock.reset();
        status.atOpen = true;
        ReportDiskFailure(io, status, 0, kTextErrorReadSector);
        return false;
    }
    io.disk.writerLock.reset();   // a lock belongs to the disk it was taken on
    io.disk.devicePath = path;
    io.disk.device = std::move(device);
    ReadDiskGeometry(io.disk);
    return true;
}

bool LockTargetDisk(DiskIo& io) {
    if (io.disk.writerLock) return true;
    if (!io.disk.device) {
        io.reporter.Error(MessageText(kTextNoDiskSelected, io.language));
        return false;
    }
    LockOutcome outcome;
    std::string systemText;
    io.disk.writerLock = io.disk.device->LockForWriting(outcome, systemText);
    if (outcome == LockOutcome::Held) return true;
    const Failure failure = outcome == LockOutcome::InUse ? Failure(kTextDiskInUse, io.disk.devicePath)
                                                          : Failure(kTextDiskLockFailed, io.disk.devicePath, systemText);
    io.reporter.Error(FailureText(failure, io.language, io.systemTextSeparator));
    return false;
}

DiskWriteScope::DiskWriteScope(DiskIo& io) : disk_(io.disk) {
    took_ = !io.disk.writerLock;
    held_ = LockTargetDisk(io);
    took_ = took_ && held_;
}

DiskWriteScope::~DiskWriteScope() {
    if (took_) disk_.writerLock.reset();
}

std::string PhysicalDrivePath(std::uint32_t number) { return "\\\\.\\PhysicalDrive" + std::to_string(number); }

bool NamedByNumber(const TargetDisk& disk) { return disk.devicePath == PhysicalDrivePath(disk.diskNumber); }

}  // namespace tolvin
