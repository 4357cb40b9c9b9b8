// Dialog 103: the partitions an entry hides, as the partition lines with
// check boxes; the mask is rebuilt from the checked lines on OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32/dialog.h"

namespace tolvin::win32 {

class HiddenPartitionDialog final : public Dialog {
public:
    // lines: the partition lines (UTF-8) in the order the partition list shows them.
    HiddenPartitionDialog(std::vector<std::string> lines, std::uint32_t mask)
        : lines_(std::move(lines)), mask_(mask) {}

    // After OK: the mask of the checked lines.
    std::uint32_t mask() const { return mask_; }

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnClose(WPARAM) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    std::vector<std::string> lines_;
    std::uint32_t mask_;
};

}  // namespace tolvin::win32
