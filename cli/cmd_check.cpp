// tolvin check DISK: whether sector 0 holds a partition table that the
// loader can be installed in front of; on a GPT disk, also whether its GPT
// is sound and where the loader's auxiliary sectors can go.
#include <algorithm>
#include <string>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "cli/terminal_text.h"
#include "common/mbr_layout.h"
#include "config/gpt_placement.h"
#include "disk/disk_check.h"
#include "disk/sector_buffer.h"

namespace tolvin::cli {

namespace {

// The GPT's state and the auxLba values a menu of any size may take there.
int CheckGptDisk(DiskSession& session, const std::uint8_t* sector0) {
    const GptTable gpt = ReadGpt(session.io);
    bool hybrid = false;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        const PartitionEntry entry = PartitionEntryAt(sector0, slot);
        if (entry.type != 0 && entry.type != kTypeGptProtective && entry.sectorCount.get() != 0) hybrid = true;
    }
    PrintLine(std::string("GPT disk behind a ") + (hybrid ? "hybrid MBR (the menu uses the GPT partitions)" : "protective MBR"));
    if (!gpt.found()) {
        PrintLine("not usable: no copy of the GPT is sound (primary: " + GptFaultText(gpt.primaryFault) +
                  "; backup: " + GptFaultText(gpt.backupFault) + ")");
        return kExitFailure;
    }
    if (gpt.copy == GptCopy::Backup) {
        PrintLine("not usable: the primary GPT is damaged (" + GptFaultText(gpt.primaryFault) +
                  "); the backup header at LBA " + std::to_string(gpt.headerLba) + " is sound; repair the GPT first");
        return kExitFailure;
    }
    PrintLine(Format("the GPT is sound: %zu partitions, usable LBA %llu..%llu", gpt.partitions.size(),
                     static_cast<unsigned long long>(gpt.header.firstUsableLba.get()),
                     static_cast<unsigned long long>(gpt.header.lastUsableLba.get())));
    const GptLayout layout = LayOutGpt(session.io, sector0, gpt);
    LoaderHeader largest{};
    largest.itemCount = kMaxItemCount;   // the room a menu of 8 entries needs fits every menu
    std::string places;
    // Each free area by itself: a run that starts in one may end in the next.
    for (const auto& [first, last] : AcceptedAuxLbas(session.disk, largest, layout.taken))
        for (const GptFreeArea& area : layout.free) {
            const std::uint64_t from = std::max(first, area.extent.first);
            const std::uint64_t to = std::min(last, area.extent.first + area.extent.count - 1);
            if (from > to) continue;
            places += Format("%s%llu..%llu (%s)", places.empty() ? "" : ", ", static_cast<unsigned long long>(from),
                             static_cast<unsigned long long>(to), FailureText(ExtentName(area.extent)).c_str());
        }
    if (places.empty()) {
        PrintLine("not usable: this GPT disk has no free place for the auxiliary sectors (an empty BIOS boot "
                  "partition, or room between the GPT entry array and the first partition)");
        return kExitFailure;
    }
    PrintLine("usable: the auxiliary sectors can start at LBA " + places);
    return kExitOk;
}

int RunCheck(const CommandLine& line) {
    DiskSession session;
    if (const int stop = OpenDiskSession(line, session); stop != kExitOk) return stop;
    const std::string problem = DiskStateProblem(session);
    if (session.reporter.errors()) return kExitFailure;   // sector 0 could not be read: already said why
    if (!problem.empty()) {
        PrintLine("not usable: " + problem);
        return kExitFailure;
    }
    SectorBuffer sector0(session.disk);
    if (!ReadSectors(session.io, 0, sector0)) return kExitFailure;
    if (HasProtectiveEntry(sector0.data())) return CheckGptDisk(session, sector0.data());
    PrintLine("usable: the first partition starts at LBA " + std::to_string(CheckDiskState(session.io)));
    return kExitOk;
}

const CommandRegistration kCheck{{"check", "DISK", 1, 1, {kSectorSizeOption},
                                  "tell whether sector 0 holds a usable partition table (on a GPT disk: "
                                  "whether the GPT is sound and where the loader can go)",
                                  &RunCheck}};

}  // namespace

}  // namespace tolvin::cli
