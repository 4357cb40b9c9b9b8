// tolvin partitions DISK [DISK...]: the partition list as the configuration
// dialog shows it, one line per partition; the disks after the first are
// hd1, hd2, ... in the order given, and their lines carry that name in front;
// for a hybrid MBR, the MBR's own entries after it. On stderr, why a walk
// ended early, that a table holds no partition, or that the primary GPT is
// damaged.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/codepage.h"
#include "cli/command.h"
#include "cli/disk_session.h"
#include "partitions/partition_list.h"
#include "partitions/partition_walk.h"

namespace tolvin::cli {

namespace {

// Why the walk stopped before the table's end; empty when it did not.
std::string WalkEndText(const PartitionWalkResult& walk) {
    const std::string lba = std::to_string(walk.endLba);
    switch (walk.end) {
        case WalkEnd::Done: return walk.records.empty() ? "the partition table holds no partition to list" : "";
        case WalkEnd::RecordLimit:
            if (UsesGpt(walk.scheme))
                return "only the first " + std::to_string(kMaxPartitionRecords) +
                       " GPT partitions with an index below " + std::to_string(kGptNumberLimit) +
                       " are listed; the next one starts at LBA " + lba;
            return "only the first " + std::to_string(kMaxPartitionRecords) +
                   " partitions are listed; the extended partition chain goes on at LBA " + lba;
        case WalkEnd::Loop: return "the extended partition chain loops at LBA " + lba;
        case WalkEnd::TooLong:
            return "the extended partition chain is longer than " + std::to_string(kMaxEbrSteps) + " records";
        case WalkEnd::ReadError:
            return walk.endLba == 0 ? "the partition table could not be read at LBA 0"
                                    : "the extended partition chain could not be read at LBA " + lba;
        case WalkEnd::OutOfRange:
            return "the extended partition chain leads beyond 32-bit sector numbers, to LBA " + lba;
    }
    return "";
}

// What the GPT read found, when it is worth a word: a damaged copy.
std::string GptText(const PartitionWalkResult& walk) {
    const GptTable& gpt = walk.gpt;
    if (walk.scheme == PartitionScheme::BrokenGpt)
        return "sector 0 holds a GPT protective entry, but no copy of the GPT is sound (primary: " +
               GptFaultText(gpt.primaryFault) + "; backup: " + GptFaultText(gpt.backupFault) +
               "); only the MBR's own entries are listed";
    if (gpt.copy == GptCopy::Backup)
        return "the primary GPT is damaged (" + GptFaultText(gpt.primaryFault) +
               "); the partitions are read from the backup GPT header at LBA " + std::to_string(gpt.headerLba);
    return "";
}

bool IsFat(FsKind kind) { return kind == kFsFat12 || kind == kFsFat16 || kind == kFsFat32; }

// Lists the partitions of the disk `disk` (0 for the first). False when the
// disk could not be opened or read.
bool ListDisk(const CommandLine& line, unsigned disk, const Codepage* codepage) {
    DiskSession session;
    if (OpenDiskSession(line, session, disk) != kExitOk) return false;
    PartitionWalkResult walk = WalkPartitions(session.io);
    for (auto& record : walk.records) {
        // A FAT label that is no text of the code page keeps its bytes (shown escaped).
        if (IsFat(record.kind)) record.label = ConvertedText(codepage, record.label);
        PrintLine(DiskPartitionLine(disk, PartitionLine(record, session.disk.bytesPerSector)));
    }
    if (walk.scheme == PartitionScheme::Hybrid) {
        PrintLine("hybrid MBR: the menu uses the GPT partitions above; the MBR's own entries are:");
        for (const auto& record : walk.mbrView) PrintLine("  MBR " + PartitionLine(record, session.disk.bytesPerSector));
    }
    std::fflush(stdout);
    const std::string where = line.operands.size() > 1 ? DiskName(disk) + " (" + line.operands[disk] + "): " : "";
    if (const std::string gpt = GptText(walk); !gpt.empty()) PrintError(where + gpt);
    if (const std::string why = WalkEndText(walk); !why.empty()) PrintError(where + why);
    return session.reporter.errors() == 0;
}

int RunPartitions(const CommandLine& line) {
    std::unique_ptr<Codepage> codepage;
    if (!OpenCodepageOption(line, codepage)) return kExitUsage;
    bool allRead = true;
    for (unsigned disk = 0; disk < line.operands.size(); ++disk) allRead = ListDisk(line, disk, codepage.get()) && allRead;
    return allRead ? kExitOk : kExitFailure;
}

const CommandRegistration kPartitions{{"partitions", "DISK [DISK...]", 1, kMaxBiosDisk + 1,
                                       {kSectorSizeOption, kCodepageOption},
                                       "list the partitions: number, file system, size and label; the disks after "
                                       "the first as hd1, hd2, ... (the BIOS order)",
                                       &RunPartitions}};

}  // namespace

}  // namespace tolvin::cli
