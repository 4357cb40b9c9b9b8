// The main window (dialog 100): the disk list and its four buttons. It keeps
// the target disk on the selected line and enables "Install/Config" and
// "Rebuild MBR" together exactly when sector 0 holds a usable partition table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disk/target_disk.h"
#include "win32/dialog.h"
#include "win32/disk_picker.h"
#include "win32/message_box_reporter.h"

namespace tolvin::win32 {

// Where the link label leads.
inline constexpr char kForumAddress[] = "https://tolvin.example.org/forum";

class MainWindow final : public Dialog {
public:
    explicit MainWindow(std::vector<std::string> imageFiles) : imageFiles_(std::move(imageFiles)) {}

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnClose(WPARAM wParam) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void RebuildDiskList();
    void TellUnopenedImages(const std::vector<UnopenedImage>& unopened);
    void SelectAndCheck();
    void ApplyButtonRule(std::uint32_t diskState);
    void OpenForum();
    void RebuildMbrOfTarget();
    void OpenConfigurationDialog();

    std::vector<std::string> imageFiles_;
    MessageBoxReporter reporter_;
    TargetDisk disk_;
    DiskIo io_{disk_, reporter_};
    std::optional<DiskPicker> picker_;   // made when the disk list exists
    std::string unopenedSaid_;           // the image files last said to be unopenable
    HWND link_ = nullptr;
};

}  // namespace tolvin::win32
