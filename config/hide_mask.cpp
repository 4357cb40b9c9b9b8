#include "config/hide_mask.h"

#include "partitions/partition_list.h"

namespace tolvin {

namespace {

// The bit of a line's partition, or 0 when the line has no number that fits.
std::uint32_t BitOfLine(const std::string& line) {
    const std::int32_t number = ParsePartitionNumber(line);
    return number >= 0 && number < 32 ? 1u << number : 0;
}

}  // namespace

std::vector<bool> LinesNamedByMask(const std::vector<std::string>& lines, std::uint32_t mask) {
    std::vector<bool> named;
    for (const std::string& line : lines) named.push_back((BitOfLine(line) & mask) != 0);
    return named;
}

std::uint32_t MaskOfCheckedLines(const std::vector<std::string>& lines, const std::vector<bool>& checked) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < lines.size() && i < checked.size(); ++i)
        if (checked[i]) mask |= BitOfLine(lines[i]);
    return mask;
}

}  // namespace tolvin
