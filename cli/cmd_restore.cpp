// tolvin restore BACKUP DISK: puts back the sectors that an install
// overwrote, when the backup was made of this disk and its partition table
// has not changed since; the conventional MBR goes first, a loader's sector 0
// last (OrderedWrites), and everything is read back.
#include <algorithm>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "cli/terminal_text.h"
#include "config/disk_backup.h"
#include "disk/file_bytes.h"

namespace tolvin::cli {

namespace {

constexpr std::size_t kBackupCapacity = 1 << 20;

int RunRestore(const CommandLine& line) {
    const std::string& backupPath = line.operands[0];
    const std::string& diskPath = line.operands[1];
    std::vector<std::uint8_t> bytes;
    std::string systemText;
    if (!ReadFileBytes(backupPath, kBackupCapacity, bytes, systemText)) {
        PrintError(FailureText({kTextCannotReadFile, backupPath, systemText.empty() ? "empty or too large" : systemText}));
        return kExitFailure;
    }
    DiskBackup backup;
    if (const Failure damaged = DecodeBackup(bytes, backupPath, backup); damaged.failed()) {
        PrintError(FailureText(damaged));
        return kExitFailure;
    }
    // An image file is taken with the sector size it had when it was backed up.
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session, 1, backup.bytesPerSector); stop != kExitOk) return stop;
    if (!LockTargetDisk(session.io)) return kExitFailure;
    // Refused before anything is asked or written: another disk or a changed table.
    std::vector<std::uint8_t> sector0(std::max<std::size_t>(session.disk.bytesPerSector, kImageSectorBytes));
    if (!ReadSectors(session.io, 0, sector0.data(), 1)) return kExitFailure;
    if (const Failure refused = CheckBackupFits(session.io, sector0.data(), backup); refused.failed()) {
        PrintError(FailureText(refused));
        return kExitFailure;
    }
    if (!ConfirmWrite(session, diskPath, kTextRestoreQuestion)) return kExitFailure;
    if (!RestoreBackup(session.io, backup)) {
        // The backup stays as it is, to try again with.
        PrintError("the backup is kept; once the disk works again, run the restore again: tolvin restore " +
                       ShellWord(backupPath) + " " + ShellWord(diskPath));
        return kExitFailure;
    }
    PrintLine(MessageText(kTextBackupRestored));
    return kExitOk;
}

const CommandRegistration kRestore{
    {"restore", "BACKUP DISK", 2, 2, {kYesOption, kSectorSizeOption},
     "put back the sectors an install overwrote, from its backup (refused for another disk or a changed "
     "partition table)",
     &RunRestore}};

}  // namespace

}  // namespace tolvin::cli
