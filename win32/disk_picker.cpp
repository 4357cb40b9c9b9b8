#include "win32/disk_picker.h"

#include <algorithm>

#include "disk/physical_drives.h"
#include "disk/wide_path_win32.h"
#include "win32/shell.h"

namespace tolvin::win32 {

std::vector<UnopenedImage> DiskPicker::RefreshDiskList(Reporter& reporter, Language language) {
    SendMessageW(list_, CB_RESETCONTENT, 0, 0);
    lines_ = ListPhysicalDrives(reporter, language);
    std::vector<UnopenedImage> unopened;
    for (DiskLine& line : ImageDiskLines(imageFiles_, language, &unopened)) lines_.push_back(std::move(line));
    for (const DiskLine& line : lines_) {
        const LRESULT index =
            SendMessageW(list_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(line.line).c_str()));
        SendMessageW(list_, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(line.number));
    }
    if (SendMessageW(list_, CB_GETCOUNT, 0, 0) > 0) SendMessageW(list_, CB_SETCURSEL, 0, 0);
    return unopened;
}

LRESULT DiskPicker::SelectedNumber() const {
    const LRESULT index = SendMessageA(list_, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? CB_ERR : SendMessageA(list_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

std::vector<std::string> DiskPicker::OtherDiskPaths() const {
    const LRESULT number = SelectedNumber();
    std::vector<std::string> paths;
    for (const DiskLine& line : lines_)
        if (number == CB_ERR || line.number != static_cast<std::uint32_t>(number)) paths.push_back(line.devicePath);
    return paths;
}

DiskPicker::Selection DiskPicker::SelectTargetDisk(DiskIo& io) const {
    const LRESULT number = SelectedNumber();
    const auto line = std::find_if(lines_.begin(), lines_.end(), [number](const DiskLine& l) {
        return number != CB_ERR && l.number == static_cast<std::uint32_t>(number);
    });
    if (line == lines_.end()) {
        io.disk.devicePath.clear();
        io.disk.device.reset();
        return Selection::NoLine;
    }
    io.disk.diskNumber = line->number;
    return tolvin::SelectTargetDisk(io, line->devicePath) ? Selection::Selected : Selection::OpenFailed;
}

}  // namespace tolvin::win32
