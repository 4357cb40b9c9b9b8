#include "config/control_rules.h"

namespace tolvin {

namespace {
constexpr int kScreenRows = 25;
}  // namespace

SourceControls ControlsForSource(std::uint8_t source) {
    switch (source) {
    case kSourcePbr:
        return {false, false, false, true};
    case kSourceFile:
        return {true, true, false, false};
    default:
        return {true, false, true, false};
    }
}

int MenuYLimit(const LoaderHeader& header) { return kScreenRows - 2 - static_cast<int>(MenuItemCount(header)); }

std::string MenuYRangeText(const LoaderHeader& header) { return "(0-" + std::to_string(MenuYLimit(header)) + "):"; }

}  // namespace tolvin
