// tolvin install DISK: writes the boot manager with a configuration (from a
// JSON file, a saved image or the defaults of a first install) through the
// safe install, after saving the sectors it overwrites. --dry-run shows the
// writes and writes nothing. Entries that boot from another disk are checked
// against the partitions of that disk when --disk names it.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/backup_folder.h"
#include "cli/command.h"
#include "cli/config_source.h"
#include "cli/disk_session.h"
#include "cli/terminal_text.h"
#include "common/text_helpers.h"
#include "common/utf8_path.h"
#include "config/aux_run_contents.h"
#include "config/disk_backup.h"
#include "config/entry_disks.h"
#include "config/entry_partitions.h"
#include "config/gpt_entries.h"
#include "config/gpt_placement.h"
#include "config/image_install.h"
#include "disk/file_bytes.h"
#include "partitions/fs_sector_size.h"
#include "partitions/partition_list.h"
#include "partitions/partition_walk.h"

namespace tolvin::cli {

namespace {

std::string RunContents(const PlacementRun& run, std::uint32_t bytesPerSector) {
    if (run.lba == 0) return "sector 0: the loader's start, its settings and the disk's own partition table";
    const std::uint32_t last = run.imageOffset + run.sectorCount * bytesPerSector - 1;
    return Format("image bytes 0x%04X..0x%04X: boot code, entry table, menu rows, digit glyphs, item records",
                  run.imageOffset, last);
}

void PrintPlan(const std::string& path, const TargetDisk& disk, const LoaderHeader& header, const InstallPlan& plan) {
    const unsigned entries = MenuItemCount(header) - 1;
    PrintLine(Format("%s: %u-byte sectors; the menu has %s", path.c_str(), plan.bytesPerSector,
                     CountText(entries, "entry", "entries").c_str()));
    for (const PlacementRun& run : plan.writes)
        PrintLine((run.sectorCount == 1
                       ? Format("  write LBA %llu (1 sector): ", static_cast<unsigned long long>(run.lba))
                       : Format("  write LBA %llu..%llu (%u sectors): ", static_cast<unsigned long long>(run.lba),
                                static_cast<unsigned long long>(run.lba + run.sectorCount - 1), run.sectorCount)) +
                  RunContents(run, disk.bytesPerSector));
    const std::uint64_t aux = header.auxLba.get();
    PrintLine(Format("  at start-up the loader reads LBA %llu..%llu (%u sectors)", static_cast<unsigned long long>(aux),
                     static_cast<unsigned long long>(aux + plan.bootReadSectors - 1), plan.bootReadSectors));
    if (const auto& area = plan.auxArea)
        PrintLine(Format("  the auxiliary sectors lie in %s (LBA %llu..%llu)", FailureText(ExtentName(*area)).c_str(),
                         static_cast<unsigned long long>(area->first),
                         static_cast<unsigned long long>(area->first + area->count - 1)));
}

// Which auxLba a configuration may give on this disk, after the install refused its own.
std::string AuxLbaAdvice(DiskSession& session, const LoaderHeader& header, const std::vector<DiskExtent>& extents) {
    std::string ranges;
    for (const auto& [first, last] : AcceptedAuxLbas(session.disk, header, extents))
        ranges += Format("%s%llu..%llu", ranges.empty() ? "" : ", ", static_cast<unsigned long long>(first),
                         static_cast<unsigned long long>(last));
    const bool gpt = std::any_of(extents.begin(), extents.end(), [](const DiskExtent& e) { return e.gpt; });
    return Format("settings.auxLba is %llu; allowed on this %sdisk: ", static_cast<unsigned long long>(header.auxLba.get()),
                  gpt ? "GPT " : "") +
           (ranges.empty() ? std::string(gpt ? "none (no empty BIOS boot partition, and no room between the GPT "
                                               "entry array and the first partition)"
                                             : "none")
                           : ranges);
}

// Saves the sectors the plan overwrites in a new file: the one --backup
// names, else a new name in the backup folder. False (said why) when they
// cannot be read or the file cannot be written; backupPath receives the
// file's name.
bool SaveBackup(DiskSession& session, const InstallPlan& plan, const std::optional<std::string>& named,
                const std::string& diskPath, std::string& backupPath) {
    DiskBackup backup;
    if (!TakeBackup(session.io, plan, backup)) return false;
    Failure failure;
    if (named) {
        backupPath = *named;
        std::string systemText;
        const std::string folder = Utf8FromPath(PathFromUtf8(backupPath).parent_path());
        if (!MakeFolders(folder, systemText)) failure = {kTextBackupNotSaved, backupPath, systemText};
        else failure = WriteBackupFile(backup, backupPath);
    } else {
        failure = WriteBackupInFolder(backup, Utf8FromPath(BackupFolder()), diskPath, backupPath);
    }
    if (failure.failed()) {
        PrintError(FailureText(failure));
        return false;
    }
    PrintLine(FormatText(MessageText(kTextBackupSaved), {TextArg{backupPath}}));
    return true;
}

// What the disk holds after the install's writes stopped where progress
// says, and how the old sectors come back.
void ReportInterruptedInstall(const InstallPlan& plan, const WriteProgress& progress, std::uint16_t installedBefore,
                              const std::string& backupPath, const std::string& diskPath) {
    if (progress.runsWritten == 0 && !progress.writeFailed) {
        PrintError("nothing was written: the disk is as it was");
        return;
    }
    const std::size_t auxRuns = plan.writes.size() - 1;   // sector 0 is written last
    if (progress.writeFailed && progress.runsWritten < auxRuns) {
        const PlacementRun& failed = plan.writes[progress.runsWritten];
        PrintError(Format("writing LBA %llu..%llu failed: the disk holds its old sector 0 and partition table, and "
                          "the sectors the new loader was written to (from LBA %llu) may hold part of it.",
                          static_cast<unsigned long long>(failed.lba),
                          static_cast<unsigned long long>(failed.lba + failed.sectorCount - 1),
                          static_cast<unsigned long long>(plan.writes.front().lba)) +
                   (!IsLoaderInstalled(installedBefore) ? " The disk starts as it did before."
                                         : " The loader installed before may stop with an error at start-up."));
    } else if (progress.writeFailed) {
        PrintError("the new loader's sectors after sector 0 are written, but writing sector 0 failed: it may hold "
                   "the old or a partly written new loader, and the disk may not start.");
    } else {
        PrintError(Format("every sector was written, but LBA %llu does not read back as written: what the disk "
                          "starts cannot be trusted.",
                          static_cast<unsigned long long>(progress.failedLba)));
    }
    if (backupPath.empty())
        PrintError("no backup was made (--no-backup), so the old sectors cannot be put back");
    else
        PrintError("the old sectors are in the backup; put them back with: tolvin restore " + ShellWord(backupPath) + " " +
                   ShellWord(diskPath));
}

// The reasons, before anything is read for the plan, that --backup FILE cannot be used.
bool BackupNameUsable(const std::string& backupPath, const std::string& diskPath) {
    if (const Failure same = CheckOutputIsNotDisk(backupPath, diskPath); same.failed()) {
        PrintError(FailureText(same));
        return false;
    }
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(backupPath, ignored))) {
        PrintError(FailureText(Failure(kTextBackupExists, backupPath)));
        return false;
    }
    return true;
}

// "hdN=PATH" of --disk: the disk number 1..7 and the path; nothing when it is not that.
std::optional<std::pair<unsigned, std::string>> ParseDiskOption(const std::string& value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos || equals + 1 == value.size()) return std::nullopt;
    const auto disk = ParseDiskName(std::string_view(value).substr(0, equals));
    if (!disk || *disk == 0) return std::nullopt;
    return std::pair{*disk, value.substr(equals + 1)};
}

bool AcceptsDiskOption(const std::string& value) { return ParseDiskOption(value).has_value(); }

std::string EntryListText(const std::vector<unsigned>& entries) {
    std::string text = entries.size() == 1 ? "entry " : "entries ";
    for (std::size_t k = 0; k < entries.size(); ++k) text += (k ? ", " : "") + std::to_string(entries[k]);
    return text;
}

// Checks the entries of every other disk against the disk --disk gives for it
// and says which entries were taken as given. False (said why) when an entry
// does not fit its disk or the disk cannot be read.
bool CheckOtherDisks(const CommandLine& line, const LoaderImage& image) {
    std::map<unsigned, std::string> paths;
    for (const std::string& value : line.Values("--disk")) {
        const auto [disk, path] = *ParseDiskOption(value);
        if (paths.count(disk)) {
            PrintError("--disk names " + DiskName(disk) + " twice");
            return false;
        }
        paths[disk] = path;
    }
    for (unsigned disk = 1; disk <= kMaxBiosDisk; ++disk) {
        const std::vector<unsigned> entries = EntriesOfDisk(image, disk);
        const auto given = paths.find(disk);
        if (entries.empty()) continue;
        if (given == paths.end()) {
            PrintLine(EntryListText(entries) + (entries.size() == 1 ? " boots" : " boot") + " from " + DiskName(disk) + ", which --disk " + DiskName(disk) +
                      "=PATH did not name: not checked, taken as given");
            continue;
        }
        DiskSession other;
        if (OpenDiskSessionAt(line, other, given->second) != kExitOk) return false;
        const PartitionWalkResult walk = WalkPartitions(other.io);
        if (other.reporter.errors()) {
            PrintError(DiskName(disk) + " (" + given->second + ") could not be read whole, so nothing was written");
            return false;
        }
        if (const Failure misfit = CheckDiskEntries(image, disk, walk); misfit.failed()) {
            PrintError(FailureText(misfit));
            return false;
        }
        PrintLine(EntryListText(entries) + " of " + DiskName(disk) + (entries.size() == 1 ? " fits" : " fit") +
                  " the partitions of " + given->second);
    }
    return true;
}

// Warns of what the install would overwrite besides zeros and the loader
// sector 0 starts now; false (said why) when that must not happen: without
// a backup, unless --force.
bool AcceptAuxContents(DiskSession& session, const CommandLine& line, const InstallPlan& plan,
                       const std::uint8_t* sector0) {
    std::vector<ForeignSectors> foreign;
    if (!FindForeignSectors(session.io, plan, sector0, foreign)) return false;
    for (const ForeignSectors& run : foreign)
        session.reporter.Warning(Format("LBA %llu..%llu hold%s %s, which the install overwrites",
                                        static_cast<unsigned long long>(run.first),
                                        static_cast<unsigned long long>(run.first + run.count - 1),
                                        run.count == 1 ? "s" : "", MessageText(run.what).c_str()));
    if (foreign.empty() || !line.Has("--no-backup") || line.Has("--force")) return true;
    PrintError("without a backup these sectors would be lost: leave out --no-backup, or give --force to overwrite "
               "them anyway. Nothing was written.");
    return false;
}

// Refuses an image file whose file systems say it has sectors of another
// size than the one it is read with, unless --sector-size was given.
bool SectorSizeAgrees(DiskSession& session, const CommandLine& line, const std::string& path) {
    if (line.Has(kSectorSizeOption.name) || IsBlockDevice(path)) return true;
    const std::uint32_t stated = FileSystemSectorSizeMismatch(session.io);
    if (stated == 0) return true;
    PrintError(Format("the file systems of %s say their sectors are %u bytes long, but it is read with %u-byte "
                      "sectors: give --sector-size %u (or --sector-size %u to keep the size in use). Nothing was written.",
                      path.c_str(), stated, session.disk.bytesPerSector, stated, session.disk.bytesPerSector));
    return false;
}

int RunInstall(const CommandLine& line) {
    const std::string& path = line.operands[0];
    const auto namedBackup = line.Has("--no-backup") ? std::nullopt : line.Value("--backup");
    if (namedBackup && !BackupNameUsable(*namedBackup, path)) return kExitFailure;
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session); stop != kExitOk) return stop;
    if (!LockTargetDisk(session.io)) return kExitFailure;
    if (const std::string problem = DiskStateProblem(session); !problem.empty()) {
        PrintError(path + " is not usable: " + problem + ". Nothing was written.");
        return kExitFailure;
    }
    if (!SectorSizeAgrees(session, line, path)) return kExitFailure;
    auto config = std::make_unique<ConfigSession>();
    if (const int stop = BuildConfig(line, session, ConfigBase::Defaults, *config); stop != kExitOk) return stop;
    if (!CheckOtherDisks(line, config->image)) return kExitFailure;

    // What the disk holds now decides where the image may go.
    std::vector<std::uint8_t> sector0(std::max<std::size_t>(session.disk.bytesPerSector, kImageSectorBytes));
    if (!ReadSectors(session.io, 0, sector0.data(), 1)) return kExitFailure;
    const std::uint16_t installedBefore = DetectLoaderVersion(sector0.data());
    InstallPlan plan;
    if (const Failure unbound = BindPartitionStarts(session.io, sector0.data(), config->image); unbound.failed()) {
        PrintError(FailureText(unbound));
        return kExitFailure;
    }
    // (after the GPT binding, whose refusals name the GPT)
    std::vector<std::int32_t> numbers;
    for (const PartitionRecord& record : WalkPartitionTables(session.io).records) numbers.push_back(record.number);
    if (const Failure missing = CheckEntryPartitions(config->image, numbers); missing.failed()) {
        PrintError(FailureText(missing) + ". Nothing was written.");
        return kExitFailure;
    }
    const std::vector<DiskExtent> extents = OccupiedExtents(session.io, sector0.data());
    const Failure refused = PlanInstall(session.disk, config->image.sector0.header, extents, plan);
    if (refused.failed()) {
        PrintError(FailureText(refused));
        if (refused.text != kTextLoaderSectorSize) PrintError(AuxLbaAdvice(session, config->image.sector0.header, extents));
        return kExitFailure;
    }
    NameGptAuxArea(session.io, sector0.data(), config->image.sector0.header, plan);
    if (!AcceptAuxContents(session, line, plan, sector0.data())) return kExitFailure;

    if (line.Has("--dry-run")) {
        PrintPlan(path, session.disk, config->image.sector0.header, plan);
        PrintLine(line.Has("--no-backup") ? std::string("backup: none (--no-backup)")
                  : namedBackup           ? "backup: the sectors to be overwritten would be saved in " + *namedBackup
                                          : "backup: the sectors to be overwritten would be saved in a new file in " +
                                      Utf8FromPath(BackupFolder()));
        PrintLine("dry run: nothing was written");
        return kExitOk;
    }
    if (!ConfirmWrite(session, path, kTextInstallQuestion)) return kExitFailure;
    std::string backupPath;
    if (!line.Has("--no-backup") && !SaveBackup(session, plan, namedBackup, path, backupPath)) return kExitFailure;
    WriteProgress progress;
    if (InstallSessionImage(*config, session.io, installedBefore, &progress)) return kExitOk;
    ReportInterruptedInstall(plan, progress, installedBefore, backupPath, path);
    return kExitFailure;
}

bool IsFileName(const std::string& value) { return !value.empty(); }

const CommandRegistration kInstall{
    {"install", "DISK", 1, 1,
     {kConfigOption,
      {"--from", "FILE", "the configuration of a saved image file (see save)"},
      {"--dry-run", nullptr, "show what would be written (LBAs, sector counts, contents) and write nothing"},
      {"--backup", "FILE",
       "save the sectors to be overwritten in FILE, which must not exist yet (default: a new dated file in the "
       "user's state directory, $XDG_STATE_HOME/tolvin or %LOCALAPPDATA%\\tolvin)",
       nullptr, &IsFileName, "a file name", "--no-backup"},
      {"--no-backup", nullptr, "save no backup"},
      {"--force", nullptr,
       "with --no-backup: overwrite sectors that hold anything but zeros or this loader (another boot "
       "loader, data)"},
      {"--disk", "hdN=PATH",
       "the disk the BIOS numbers hdN (1..7): entries that boot from it are checked against its partitions "
       "(may be given for several disks)",
       nullptr, &AcceptsDiskOption, "hd1=PATH .. hd7=PATH"},
      kYesOption, kSectorSizeOption},
     "install the boot manager: with the menu of --config or --from, else the defaults of a first install",
     &RunInstall}};

}  // namespace

}  // namespace tolvin::cli
