#include "win32/hidden_partition_dialog.h"

#include <commctrl.h>

#include "config/hide_mask.h"
#include "win32/resource_ids.h"
#include "win32/shell.h"

namespace tolvin::win32 {

namespace {
constexpr int kColumnWidth = 240;
}  // namespace

bool HiddenPartitionDialog::OnInit() {
    CentreWindowOn(window(), GetParent(window()));
    ApplyButtonEdgeStyle(window());
    HWND list = Item(IDL_HIDDEN_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    column.fmt = LVCFMT_LEFT;
    column.cx = kColumnWidth;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    const std::vector<bool> named = PartitionsNamedByMask(partitions_, mask_);
    for (std::size_t i = 0; i < partitions_.size(); ++i) {
        std::string text = AnsiFromUtf8(partitions_[i].line);
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = text.data();
        const auto row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        ListView_SetCheckState(list, row, named[i] ? TRUE : FALSE);
    }
    return true;
}

bool HiddenPartitionDialog::OnCommand(int id, int, HWND) {
    switch (id) {
    case IDOK: {
        HWND list = Item(IDL_HIDDEN_LIST);
        std::vector<bool> checked(partitions_.size());
        for (std::size_t i = 0; i < partitions_.size(); ++i)
            checked[i] = ListView_GetCheckState(list, static_cast<int>(i)) != 0;
        mask_ = MaskOfCheckedPartitions(partitions_, checked);
        End(1);
        return true;
    }
    case IDCANCEL:
        End(0);
        return true;
    default:
        return false;
    }
}

bool HiddenPartitionDialog::OnClose(WPARAM) {
    End(0);
    return true;
}

bool HiddenPartitionDialog::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR&) {
    if (message == WM_THEMECHANGED) ApplyButtonEdgeStyle(window());
    return false;
}

}  // namespace tolvin::win32
