// Dialog 103: the partitions an entry hides, as the partition lines with
// check boxes; the mask is rebuilt from the checked partitions on OK.
#pragma once

#include <cstdint>
#include <vector>

#include "partitions/partition_list.h"
#include "win32/dialog.h"

namespace tolvin::win32 {

class HiddenPartitionDialog final : public Dialog {
public:
    // partitions: in the order the partition list shows them.
    HiddenPartitionDialog(std::vector<ListedPartition> partitions, std::uint32_t mask)
        : partitions_(std::move(partitions)), mask_(mask) {}

    // After OK: the mask of the checked partitions.
    std::uint32_t mask() const { return mask_; }

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnClose(WPARAM) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    std::vector<ListedPartition> partitions_;
    std::uint32_t mask_;
};

}  // namespace tolvin::win32
