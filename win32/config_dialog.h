// Dialog 101, the configuration dialog: a form over the configuration
// session. Its controls are bound to the session's HeaderControls and
// EntryControls; every rule of loading, storing, adding and deleting rows is
// the session's. It shows the menu live in the preview control, where a
// click on an item row selects it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "config/config_session.h"
#include "graphics/canvas_menu_look.h"
#include "graphics/gdi_canvas_win32.h"
#include "graphics/preview_canvas.h"
#include "win32/dialog.h"

namespace tolvin::win32 {

class ConfigDialog final : public Dialog {
public:
    // io: the target disk (the main window's), with the reporter of its boxes.
    // otherDisks: the device paths of the machine's other disks, in the order
    // taken for the BIOS's (hd1 first); their partitions follow the target's.
    ConfigDialog(DiskIo& io, std::vector<std::string> otherDisks)
        : io_(io), otherDisks_(std::move(otherDisks)), look_(canvas_, io.reporter) {}

protected:
    bool OnInit() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnClose(WPARAM) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    static LRESULT CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self);

    void FillLists();
    void WidenDropDown(HWND list);
    void ShowVersion();
    void Refresh();
    void ShowHeader();
    void ShowEntry();
    void EnableBySource(int buttonId);
    void EnableSwap();
    void UpdateCounters();
    void UpdateYRangeLabel();
    void DrawSample();
    void RepaintPreview();
    void PaintPreviewControl(HDC dc);
    void PreviewClicked(int y);

    EntryControls EntryFromControls() const;
    HeaderControls HeaderFromControls() const;
    // The partitions in the order the partition list shows them.
    std::vector<ListedPartition> PartitionsAsListed() const;
    // The partition of a line of the partition list, by the line's item data.
    const ListedPartition* PartitionOfItem(LRESULT itemData) const;
    BootEntry& SelectedEntry() { return session_.image.entries[session_.selectedItem - 1]; }
    LoadContext Context() { return {io_, ownPartitions_, look_}; }

    void AddOs();
    void DeleteOs();
    void ChooseHotkey();
    void ChooseHiddenPartitions();
    void GenerateItemText();
    enum class PictureUse { Background, Item };
    // defaultPictureId 0 asks for a file.
    void UsePicture(PictureUse use, int defaultPictureId = 0);
    void LoadFromFile();
    void SaveToFile();

    std::string ControlText(int id) const;
    int Selection(int id) const;
    bool Checked(int id) const;
    void SetText(int id, const std::string& utf8);

    DiskIo& io_;
    std::vector<std::string> otherDisks_;
    std::vector<ListedPartition> ownPartitions_;   // the target disk's, in the order ListPartitions gave them
    std::vector<ListedPartition> partitions_;      // the target's, then the other disks' ("hd1 ...")
    bool gptDisk_ = false;   // the target's partitions are a GPT's: no activating, no hiding
    PreviewCanvas canvas_;
    CanvasMenuLook look_;
    ConfigSession session_;
    HWND preview_ = nullptr;
    std::unique_ptr<GdiCanvas> shown_;   // what the preview control shows, 300 x 240
};

}  // namespace tolvin::win32
