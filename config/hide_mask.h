// Which partition lines a HideMask names: bit n stands for the partition
// whose PartitionNumber is n. The hidden-partition dialog shows the lines
// with check boxes and builds the mask back from the checked ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvin {

using HideMask = std::uint16_t;

// For each line, whether the mask names its partition; a line without a
// number, or with a number of 32 and up, is not named.
std::vector<bool> LinesNamedByMask(const std::vector<std::string>& lines, std::uint32_t mask);

// The mask (32 bits; an entry stores the low 16) of the checked lines; a
// line without a number, or with a number of 32 and up, sets nothing.
std::uint32_t MaskOfCheckedLines(const std::vector<std::string>& lines, const std::vector<bool>& checked);

}  // namespace tolvin
