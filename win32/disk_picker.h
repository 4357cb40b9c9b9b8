// The main window's disk list (a drop-down list): the physical drives, then
// the image files named on the command line, each line carrying its disk
// number as item data; and turning the selected line into the target disk.
// Lines go in as UTF-16, so that a file name shows whatever its characters.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "disk/disk_list.h"
#include "disk/target_disk.h"

namespace tolvin::win32 {

class DiskPicker {
public:
    DiskPicker(HWND list, std::vector<std::string> imageFiles) : list_(list), imageFiles_(std::move(imageFiles)) {}

    // Rebuilds the list from scratch and selects its first line (without a
    // selection-change notification). Registry failures are reported; the
    // image files that cannot be opened are returned with the reasons.
    std::vector<UnopenedImage> RefreshDiskList(Reporter& reporter, Language language);

    enum class Selection {
        Selected,     // the line's disk is the target disk
        NoLine,       // nothing selected: the target disk is cleared
        OpenFailed,   // the disk could not be opened (reported): the target disk is cleared
    };
    // Makes the selected line's disk the target disk and reads its geometry.
    Selection SelectTargetDisk(DiskIo& io) const;
    // The device paths of every line but the selected one, in the list's
    // order: physical drives by number, then image files.
    std::vector<std::string> OtherDiskPaths() const;

private:
    // The item data (disk number) of the selected line; CB_ERR without one.
    LRESULT SelectedNumber() const;

    HWND list_;
    std::vector<std::string> imageFiles_;
    std::vector<DiskLine> lines_;   // of the last refresh, by item data
};

}  // namespace tolvin::win32
