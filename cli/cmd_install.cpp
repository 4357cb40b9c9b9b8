// tolvin install DISK: writes the boot manager with a configuration (from a
// JSON file, a saved image or the defaults of a first install) through the
// safe install, after saving the sectors it overwrites. --dry-run shows the
// writes and writes nothing.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/config_source.h"
#include "cli/disk_session.h"
#include "cli/terminal_text.h"
#include "config/disk_backup.h"
#include "config/gpt_entries.h"
#include "config/gpt_placement.h"
#include "config/image_install.h"
#include "disk/file_bytes.h"

namespace tolvin::cli {

namespace {

// Where backups go without --backup: the user's state directory.
std::filesystem::path BackupFolder() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) return std::filesystem::path(local) / "tolvin";
#else
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state && std::filesystem::path(state).is_absolute())
        return std::filesystem::path(state) / "tolvin";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "tolvin";
#endif
    return std::filesystem::current_path();
}

// backup-<disk file name>-<local date and time>.bin in the backup folder.
std::string DefaultBackupPath(const std::string& diskPath) {
    std::string name = std::filesystem::path(diskPath).filename().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return (BackupFolder() / ("backup-" + name + "-" + stamp + ".bin")).string();
}

std::string RunContents(const PlacementRun& run, std::uint32_t bytesPerSector) {
    if (run.lba == 0) return "sector 0: the loader's start, its settings and the disk's own partition table";
    const std::uint32_t last = run.imageOffset + run.sectorCount * bytesPerSector - 1;
    return Format("image bytes 0x%04X..0x%04X: boot code, entry table, menu rows, digit glyphs, item records",
                  run.imageOffset, last);
}

void PrintPlan(const std::string& path, const TargetDisk& disk, const LoaderHeader& header, const InstallPlan& plan) {
    const unsigned entries = MenuItemCount(header) - 1;
    PrintLine(Format("%s: %u-byte sectors; the menu has %u %s", path.c_str(), plan.bytesPerSector, entries,
                     entries == 1 ? "entry" : "entries"));
    for (const PlacementRun& run : plan.writes)
        PrintLine((run.sectorCount == 1
                       ? Format("  write LBA %llu (1 sector): ", static_cast<unsigned long long>(run.lba))
                       : Format("  write LBA %llu..%llu (%u sectors): ", static_cast<unsigned long long>(run.lba),
                                static_cast<unsigned long long>(run.lba + run.sectorCount - 1), run.sectorCount)) +
                  RunContents(run, disk.bytesPerSector));
    const std::uint64_t aux = header.auxLba.get();
    PrintLine(Format("  at start-up the loader reads LBA %llu..%llu (%u sectors)", static_cast<unsigned long long>(aux),
                     static_cast<unsigned long long>(aux + plan.bootReadSectors - 1), plan.bootReadSectors));
    if (!plan.auxArea.empty()) PrintLine("  the auxiliary sectors lie in " + plan.auxArea);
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

// Saves the sectors the plan overwrites; false (said why) when they cannot
// be read or the file cannot be written.
bool SaveBackup(DiskSession& session, const InstallPlan& plan, const std::string& path) {
    DiskBackup backup;
    if (!TakeBackup(session.io, plan, backup)) return false;
    const std::vector<std::uint8_t> bytes = EncodeBackup(backup);
    std::string systemText;
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    if (!ReplaceFileBytes(path, bytes.data(), bytes.size(), systemText)) {
        PrintError(FailureText({kTextBackupNotSaved, path, systemText}));
        return false;
    }
    PrintLine(FormatText(MessageText(kTextBackupSaved), {TextArg{path}}));
    return true;
}

int RunInstall(const CommandLine& line) {
    const std::string& path = line.operands[0];
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session); stop != kExitOk) return stop;
    auto config = std::make_unique<ConfigSession>();
    if (const int stop = BuildConfig(line, session, ConfigBase::Defaults, *config); stop != kExitOk) return stop;

    // What the disk holds now decides where the image may go.
    std::vector<std::uint8_t> sector0(std::max<std::size_t>(session.disk.bytesPerSector, kImageSectorBytes));
    if (!ReadSectors(session.io, 0, sector0.data(), 1)) return kExitFailure;
    const std::uint16_t installedBefore = DetectLoaderVersion(sector0.data());
    InstallPlan plan;
    if (const Failure unbound = BindPartitionStarts(session.io, sector0.data(), config->image); unbound.failed()) {
        PrintError(FailureText(unbound));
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
    const std::string backupPath =
        line.Has("--no-backup") ? std::string() : line.Value("--backup").value_or(DefaultBackupPath(path));

    if (line.Has("--dry-run")) {
        PrintPlan(path, session.disk, config->image.sector0.header, plan);
        PrintLine(backupPath.empty() ? std::string("backup: none (--no-backup)")
                                     : "backup: the sectors to be overwritten would be saved in " + backupPath);
        PrintLine("dry run: nothing was written");
        return kExitOk;
    }
    if (!ConfirmWrite(session, path, kTextInstallQuestion)) return kExitFailure;
    if (!backupPath.empty() && !SaveBackup(session, plan, backupPath)) return kExitFailure;
    return InstallSessionImage(*config, session.io, installedBefore) ? kExitOk : kExitFailure;
}

const CommandRegistration kInstall{
    {"install", "DISK", 1, 1,
     {kConfigOption,
      {"--from", "FILE", "the configuration of a saved image file (see save)"},
      {"--dry-run", nullptr, "show what would be written (LBAs, sector counts, contents) and write nothing"},
      {"--backup", "FILE",
       "save the sectors to be overwritten in FILE (default: a dated file in the user's state directory, "
       "$XDG_STATE_HOME/tolvin or %LOCALAPPDATA%\\tolvin)",
       nullptr, nullptr, "", "--no-backup"},
      {"--no-backup", nullptr, "save no backup"},
      kYesOption, kSectorSizeOption},
     "install the boot manager: with the menu of --config or --from, else the defaults of a first install",
     &RunInstall}};

}  // namespace

}  // namespace tolvin::cli
