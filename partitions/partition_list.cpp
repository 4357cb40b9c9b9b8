#include "partitions/partition_list.h"

#include <cstdio>

#include "common/text_helpers.h"
#include "disk/disk_text.h"
#include "partitions/fs_probe.h"
#include "partitions/gpt_types.h"

namespace tolvin {

namespace {

constexpr std::size_t kParsedTextLength = 62;

}  // namespace

std::string PartitionLine(const PartitionRecord& record, std::uint32_t bytesPerSector) {
    // A GPT partition has no type byte to name an unknown file system by.
    const std::string name = record.gpt && record.kind == kFsUnknown ? "-" : FsKindName(record.kind, record.type);
    std::string size = FormatDiskSize(record.sectors, bytesPerSector, true);
    if (!record.label.empty()) size += ", " + record.label;
    char head[32];
    std::snprintf(head, sizeof head, "%2d:(%5s, ", static_cast<int>(record.number), name.c_str());
    std::string line = head;
    line += size;
    line += ')';
    if (record.gpt) {
        line += ' ';
        line += GptTypeName(record.gpt->type);
        if (!record.gpt->name.empty()) {
            line += " \"";
            line += record.gpt->name;
            line += '"';
        }
    }
    return line;
}

std::vector<ListedPartition> ListPartitions(DiskIo& io, LabelTextConverter convert) {
    PartitionScheme scheme;
    return ListPartitions(io, scheme, convert);
}

std::vector<ListedPartition> ListPartitions(DiskIo& io, PartitionScheme& scheme, LabelTextConverter convert) {
    std::vector<ListedPartition> listed;
    const PartitionWalkResult walk = WalkPartitions(io, convert);
    for (const PartitionRecord& record : walk.records)
        listed.push_back({0, record, PartitionLine(record, io.disk.bytesPerSector)});
    scheme = walk.scheme;
    return listed;
}

std::string DiskName(unsigned disk) { return "hd" + std::to_string(disk); }

std::optional<unsigned> ParseDiskName(std::string_view name) {
    if (name.size() != 3 || (name[0] != 'h' && name[0] != 'H') || (name[1] != 'd' && name[1] != 'D') ||
        name[2] < '0' || name[2] > static_cast<char>('0' + kMaxBiosDisk))
        return std::nullopt;
    return static_cast<unsigned>(name[2] - '0');
}

std::string DiskPartitionLine(unsigned disk, const std::string& line) {
    return disk == 0 ? line : DiskName(disk) + " " + line;
}

std::vector<ListedPartition> ListOtherDisksPartitions(const std::vector<std::string>& devicePaths,
                                                      LabelTextConverter convert) {
    std::vector<ListedPartition> listed;
    for (std::size_t k = 0; k < devicePaths.size() && k < kMaxBiosDisk; ++k) {
        QuietReporter quiet;
        TargetDisk disk;
        DiskIo io{disk, quiet};
        if (!SelectTargetDisk(io, devicePaths[k])) continue;
        for (ListedPartition& partition : ListPartitions(io, convert)) {
            if (partition.record.gpt) continue;   // only the boot disk's GPT partitions can be booted
            partition.disk = static_cast<unsigned>(k + 1);
            partition.line = DiskPartitionLine(partition.disk, partition.line);
            listed.push_back(std::move(partition));
        }
    }
    return listed;
}

namespace {

// Length of the "hdN " that heads another disk's line; 0 when there is none.
std::size_t DiskPrefixLength(const std::string& text) {
    return text.size() > 3 && text[3] == ' ' && ParseDiskName(std::string_view(text).substr(0, 3)) ? 4 : 0;
}

}  // namespace

std::int32_t ParsePartitionNumber(const std::string& text) {
    const std::string head = text.substr(DiskPrefixLength(text), kParsedTextLength);
    std::size_t i = 0;
    while (i < head.size() && head[i] != '/' && !(head[i] >= '0' && head[i] <= '9')) ++i;
    if (i == head.size() || head[i] == '/') return -1;
    std::size_t end = i;
    while (end < head.size() && head[end] >= '0' && head[end] <= '9') ++end;
    return static_cast<std::int32_t>(ParseDecimal(head.substr(i, end - i)));
}

}  // namespace tolvin
