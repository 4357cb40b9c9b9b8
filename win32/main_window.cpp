#include "win32/main_window.h"

#include <dbt.h>
#include <shellapi.h>

#include <array>
#include <memory>

#include "disk/disk_check.h"
#include "tolvin_version.h"
#include "win32/config_dialog.h"
#include "win32/resource_ids.h"
#include "win32/resources.h"
#include "win32/shell.h"

namespace tolvin::win32 {

bool MainWindow::OnInit() {
    TheProcess().mainWindow = window();
    SendMessageA(window(), WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconA(TheProcess().instance, MAKEINTRESOURCEA(IDI_APP))));
    link_ = Item(IDT_MAIN_LINK);
    picker_.emplace(Item(IDC_MAIN_DISKS), imageFiles_);
    io_.language = UiLanguage();
    ApplyButtonEdgeStyle(window());
    char title[260];
    wsprintfA(title, "TOLVIN v%d.%d%d - by Kavro", TOLVIN_VERSION_MAJOR, TOLVIN_VERSION_MINOR, TOLVIN_VERSION_PATCH);
    SetWindowTextA(window(), title);
    SendMessageA(window(), WM_COMMAND, IDB_MAIN_REFRESH, 0);
    return true;
}

bool MainWindow::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDT_MAIN_LINK:
        if (code == STN_CLICKED) OpenForum();
        return true;
    case IDC_MAIN_DISKS:
        if (code == CBN_SELCHANGE) SelectAndCheck();
        return true;
    case IDB_MAIN_REFRESH:
        RebuildDiskList();
        return true;
    case IDB_MAIN_CONFIG:
        if (!disk_.devicePath.empty()) OpenConfigurationDialog();
        return true;
    case IDB_MAIN_REBUILD:
        if (!disk_.devicePath.empty()) RebuildMbrOfTarget();
        return true;
    case IDB_MAIN_EXIT:
        End(1);
        return true;
    default:
        return false;
    }
}

bool MainWindow::OnClose(WPARAM wParam) {
    End(static_cast<INT_PTR>(wParam));
    return true;
}

bool MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
    case WM_DEVICECHANGE:
        // Only while no dialog or box of ours is open over the main window.
        if (GetActiveWindow() == window() && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE))
            SendMessageA(window(), WM_COMMAND, IDB_MAIN_REFRESH, 0);
        SetWindowLongPtrA(window(), DWLP_MSGRESULT, TRUE);
        result = TRUE;
        return true;
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) != link_) return false;
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        result = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        return true;
    case WM_THEMECHANGED:
        ApplyButtonEdgeStyle(window());
        return false;
    default:
        return false;
    }
}

void MainWindow::RebuildDiskList() {
    const std::vector<UnopenedImage> unopened = picker_->RefreshDiskList(reporter_, io_.language);
    SelectAndCheck();
    TellUnopenedImages(unopened);
}

// One box names every image file left out of the list and why; a rebuild
// that leaves out the same files (a device arrived) says nothing again.
void MainWindow::TellUnopenedImages(const std::vector<UnopenedImage>& unopened) {
    std::string text;
    for (const UnopenedImage& image : unopened) text += "\n" + image.path + ": " + image.reason;
    if (text == unopenedSaid_) return;
    unopenedSaid_ = text;
    if (!text.empty()) reporter_.Error(MessageText(kTextImagesNotOpened, io_.language) + text);
}

// After every rebuild and every pick: the selected line becomes the target
// disk, and the buttons follow its sector 0. A disk that could not be opened
// has been reported already and is not tried a second time.
void MainWindow::SelectAndCheck() {
    const DiskPicker::Selection selection = picker_->SelectTargetDisk(io_);
    ApplyButtonRule(selection == DiskPicker::Selection::OpenFailed ? kDiskStateNoTable : CheckDiskState(io_));
}

void MainWindow::ApplyButtonRule(std::uint32_t diskState) {
    const BOOL usable = DiskStateUsable(diskState) ? TRUE : FALSE;
    EnableWindow(Item(IDB_MAIN_CONFIG), usable);
    EnableWindow(Item(IDB_MAIN_REBUILD), usable);
}

void MainWindow::OpenForum() {
    ShellExecuteA(window(), "open", kForumAddress, nullptr, nullptr, SW_SHOWDEFAULT);
}

void MainWindow::RebuildMbrOfTarget() {
    // The program comes from the resources like every boot program the configurator writes.
    std::array<std::uint8_t, 4096> program{};
    const std::uint32_t size = CopyRcdataResource(IDR_MBR, program.data(), static_cast<std::uint32_t>(program.size()));
    if (size == 0) return;
    RebuildMbr(io_, std::span<const std::uint8_t>(program.data(), size));
}

// The configuration dialog over the target disk; nothing is refreshed when it ends.
void MainWindow::OpenConfigurationDialog() {
    auto dialog = std::make_unique<ConfigDialog>(io_, picker_->OtherDiskPaths());
    dialog->Run(TheProcess().instance, IDD_CONFIG, window());
}

}  // namespace tolvin::win32
