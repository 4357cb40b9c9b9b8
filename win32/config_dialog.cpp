/*
 * Runs the boot-menu configuration dialog. It copies the session's working header and selected
 * menu entry into the dialog controls, reads them back on demand, and draws a live preview of the
 * menu. OnInit builds the preview canvas and lists this disk's partitions followed by other disks'
 * partitions, then sends itself a Read click so the session is loaded and Refresh shows it. Each
 * command changes the session through a core call and then re-syncs the controls and recomposes
 * the preview. The preview control is subclassed with this object as reference data, so its
 * painting and clicks come back here. Both subclasses are removed and the canvas is destroyed on
 * WM_DESTROY.
 */
#include "win32/config_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "config/control_rules.h"
#include "config/hide_mask.h"
#include "disk/sector_buffer.h"
#include "graphics/default_pictures.h"
#include "graphics/graphics_backend.h"
#include "hotkeys/key_table.h"
#include "partitions/partition_list.h"
#include "win32/files.h"
#include "win32/hidden_partition_dialog.h"
#include "win32/hotkey_dialog.h"
#include "win32/resource_ids.h"
#include "win32/resources.h"
#include "win32/shell.h"

namespace tolvin::win32 {

namespace {

// Both subclassed controls use this id; RemoveWindowSubclass must be given the same procedure and
// id pair that SetWindowSubclass was given.
constexpr UINT_PTR kSubclassId = 1;
// Common-dialog filters are description and pattern pairs split by NULs; the array's own
// terminating NUL supplies the double NUL that ends the list.
constexpr char kBinFilter[] = "Binary Files (*.BIN)\0*.bin\0";
constexpr char kBmpFilter[] = "16 colors Bitmap (*.bmp)\0*.bmp\0";
// Size of the path buffers filled by the file dialogs; the same value is passed to them as the
// capacity.
constexpr int kPathBytes = 256;
// The highlight-mode radio buttons have consecutive ids starting at IDO_CFG_BLINK, so a mode is a
// button's offset from it.
constexpr int kModeButtons = 5;

// Maximum characters for one edit control, applied once with EM_LIMITTEXT in OnInit.
struct TextLimit {
    int id;
    int characters;
};
constexpr TextLimit kTextLimits[] = {{IDE_CFG_MENU_X, 2},  {IDE_CFG_MENU_Y, 2},    {IDE_CFG_TIMEOUT, 2},
                                     {IDE_CFG_DEFAULT_OS, 1}, {IDE_CFG_AUX_LBA, 24}, {IDE_CFG_LBA, 24},
                                     {IDE_CFG_ITEM_TEXT, 40}, {IDE_CFG_FILE_NAME, 32}, {IDE_CFG_SECTORS, 4}};

// Only 7-bit characters can be typed into the file name, and nothing pasted:
// the loader looks the name up in upper-case ASCII.
LRESULT CALLBACK FileNameEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_PASTE) return 0;
    // Only the low byte of the character is tested, so DEL (127) and every code above it are
    // dropped.
    if (message == WM_CHAR && (wParam & 0xFF) >= 127) return 0;
    return DefSubclassProc(window, message, wParam, lParam);
}

// A line of the partition list carries its partition as item data: the
// partition number, with the BIOS disk above it on another disk's line.
LRESULT PartitionItemData(unsigned disk, std::int32_t number) {
    // The number is masked to 24 bits so it cannot spill into the disk byte. For example, disk 1
    // with partition 5 packs to 0x01000005, and number -1 becomes 0x00FFFFFF. ShowEntry and
    // PartitionOfItem compare these packed values directly.
    return static_cast<LRESULT>((disk << 24) | (static_cast<std::uint32_t>(number) & 0xFFFFFFu));
}

}  // namespace

// --- start-up and end ------------------------------------------------------

bool ConfigDialog::OnInit() {
    CentreWindowOn(window(), GetParent(window()));
    preview_ = Item(IDP_CFG_PREVIEW);
    // Lets core drawing calls ask the dialog to repaint; WM_DESTROY clears it before the canvas is
    // destroyed.
    canvas_.repaint = [this] { RepaintPreview(); };
    // If the canvas cannot be made, the dialog ends with 0 at once; returning true is still the
    // normal WM_INITDIALOG answer.
    if (!CreatePreviewCanvas(canvas_, io_.language, io_.reporter)) {
        End(0);
        return true;
    }
    // Item texts are stored in the system's ANSI code page, as every reader of the image expects.
    if (auto system = OpenCodepage(GetACP())) canvas_.codepage = std::move(system);
    // Off-screen bitmap of the preview size: PaintPreview renders into it and the paint handler
    // copies it to the control.
    shown_ = GdiCanvas::Create(kPreviewWidth, kPreviewHeight);
    // The lists must be filled before the first Read, because ShowHeader and ShowEntry select
    // their lines by index.
    FillLists();
    for (const TextLimit& limit : kTextLimits) SendMessageA(Item(limit.id), EM_LIMITTEXT, limit.characters, 0);
    ApplyButtonEdgeStyle(window());
    SetWindowSubclass(Item(IDE_CFG_FILE_NAME), FileNameEditProc, kSubclassId, 0);
    // The dialog pointer travels as reference data so the static PreviewProc can reach this
    // object.
    SetWindowSubclass(preview_, &ConfigDialog::PreviewProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));

    PartitionScheme scheme;
    ownPartitions_ = ListPartitions(io_, scheme);
    gptDisk_ = UsesGpt(scheme);
    // With no partitions on this disk there is nothing to configure, so the dialog ends.
    if (ownPartitions_.empty()) {
        End(0);
        return true;
    }
    // The combo ties each line to its partition through item data rather than position, so lookups
    // keep working even if the list order differs from partitions_.
    partitions_ = ownPartitions_;
    const std::vector<ListedPartition> others = ListOtherDisksPartitions(otherDisks_);
    partitions_.insert(partitions_.end(), others.begin(), others.end());
    // The disk-order label only matters when partitions of other disks are listed.
    ShowWindow(Item(IDT_CFG_DISK_ORDER), others.empty() ? SW_HIDE : SW_SHOW);
    HWND list = Item(IDC_CFG_PARTITION);
    for (const ListedPartition& partition : partitions_) {
        const auto at =
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AnsiFromUtf8(partition.line).c_str()));
        SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at),
                     PartitionItemData(partition.disk, partition.record.number));
    }
    WidenDropDown(list);
    // The initial load runs through the same path as the Read button (ReadConfigFromDisk, then
    // Refresh). It must come after the partition list is filled, since ShowEntry selects a line
    // from it.
    SendMessageA(window(), WM_COMMAND, MAKEWPARAM(IDB_CFG_READ, BN_CLICKED), 0);
    ShowVersion();
    return true;
}

// The partition list drops down as wide as its longest line (a GPT line
// names the type and the partition too), never narrower than the control.
void ConfigDialog::WidenDropDown(HWND list) {
    HDC dc = GetDC(list);
    if (!dc) return;
    // Measuring with the control's own font makes the widths match what the list draws; the old
    // font is put back before the DC is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (const ListedPartition& partition : partitions_) {
        const std::string shown = AnsiFromUtf8(partition.line);
        SIZE size{};
        if (GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size)) widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    RECT control{};
    GetWindowRect(list, &control);
    // Example: a widest line of 300 pixels with a 17-pixel scroll bar and 2-pixel edges gives 300
    // + 17 + 4 + 4 = 325. The drop-down is only widened when this exceeds the control's window
    // width.
    const int width = widest + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE) + 4;
    if (width > control.right - control.left) SendMessageA(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void ConfigDialog::FillLists() {
    FillComboFromStringList(kTextDefaultEntryList, window(), IDC_CFG_AUTO_SELECT, 0);
    FillComboFromStringList(kTextBootTypeList, window(), IDC_CFG_BOOT_TYPE, 0);
    FillComboFromStringList(kTextColourList, window(), IDC_CFG_HIGHLIGHT_FORE, 0);
    // The highlight's background is the high nibble of an attribute: the first eight colours only.
    FillComboFromStringList(kTextColourList, window(), IDC_CFG_HIGHLIGHT_BACK, 8);
    FillComboFromStringList(kTextColourList, window(), IDC_CFG_ITEM_COLOUR, 0);
}

// The version installed on the disk, read again: "-ver-" stays when sector 0 cannot be read.
void ConfigDialog::ShowVersion() {
    SectorBuffer sector(io_.disk);
    // When sector 0 cannot be read the method returns quietly and the label keeps its resource
    // text.
    if (!ReadSectors(io_, 0, sector)) return;
    const std::uint16_t version = CheckLoaderVersion(session_, sector.data());
    SetText(IDT_CFG_VERSION, FormatText(MessageText(kTextCurrentVersion, io_.language), {FormatLoaderVersion(version)}));
}

bool ConfigDialog::OnClose(WPARAM) {
    // Closing the window ends the dialog the same way Cancel does, without writing anything.
    End(0);
    return true;
}

bool ConfigDialog::OnMessage(UINT message, WPARAM, LPARAM, INT_PTR&) {
    switch (message) {
    // Returns false so default processing still runs after the button edges are restyled.
    case WM_THEMECHANGED:
        ApplyButtonEdgeStyle(window());
        return false;
    case WM_DESTROY:
        // The subclasses are removed before the canvas is destroyed, so no late paint or click can
        // reach freed drawing state.
        RemoveWindowSubclass(Item(IDE_CFG_FILE_NAME), FileNameEditProc, kSubclassId);
        RemoveWindowSubclass(preview_, &ConfigDialog::PreviewProc, kSubclassId);
        canvas_.repaint = nullptr;
        DestroyPreviewCanvas(canvas_);
        shown_.reset();
        return false;
    default:
        return false;
    }
}

// --- commands --------------------------------------------------------------

bool ConfigDialog::OnCommand(int id, int code, HWND) {
    // Every selection change is consumed here, including those from combos that need no action.
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case IDC_CFG_AUTO_SELECT:
            // Index 0 means "last selected" (as HeaderFromControls reads it), and then the default
            // entry number is not used.
            EnableWindow(Item(IDE_CFG_DEFAULT_OS), Selection(IDC_CFG_AUTO_SELECT) != 0);
            return true;
        case IDC_CFG_HIGHLIGHT_BACK: {
            const int index = Selection(IDC_CFG_HIGHLIGHT_BACK);
            // Colours go straight into the working header so DrawSample shows them at once; the
            // list index is converted to the stored value.
            session_.workingHeader.highlightBackground = StoredHighlightBackground(index);
            DrawSample();
            return true;
        }
        case IDC_CFG_PARTITION:
            // A new partition may belong to another disk, so whether the swap box is enabled must
            // be recomputed.
            EnableSwap();
            return true;
        case IDC_CFG_HIGHLIGHT_FORE: {
            const int index = Selection(IDC_CFG_HIGHLIGHT_FORE);
            session_.workingHeader.highlightForeground = StoredHighlightForeground(index);
            DrawSample();
            return true;
        }
        default:
            return true;
        }
    }
    if (code != BN_CLICKED) return false;
    if (id >= IDO_CFG_FROM_PBR && id <= IDO_CFG_FROM_LBA) {
        // Clicking an already-checked button also arrives here; only the button that is now
        // checked sets the enabled controls.
        if (Checked(id)) EnableBySource(id);
        return true;
    }
    if (id >= IDO_CFG_BLINK && id <= IDO_CFG_NO_HIGHLIGHT) {
        // The mode is the button's offset from IDO_CFG_BLINK; the third button, for example,
        // stores 2.
        session_.workingHeader.highlightMode = static_cast<std::uint8_t>(id - IDO_CFG_BLINK);
        DrawSample();
        return true;
    }
    switch (id) {
    case IDK_CFG_HIDE:
        EnableWindow(Item(IDB_CFG_HIDE_SELECT), Checked(IDK_CFG_HIDE));
        return true;
    case IDB_CFG_READ:
        ReadConfigFromDisk(session_, Context());
        // Refresh re-syncs every control from whatever the session holds after the read.
        Refresh();
        return true;
    case IDB_CFG_WRITE:
        // Header and entry are taken from the controls at write time. The dialog closes with IDOK
        // only when the write succeeds; otherwise it stays open unchanged.
        if (WriteConfigToDisk(session_, io_, EntryFromControls(), HeaderFromControls())) End(IDOK);
        return true;
    case IDB_CFG_LOAD:
        LoadFromFile();
        return true;
    case IDB_CFG_SAVE:
        SaveToFile();
        return true;
    case IDB_CFG_ADD:
        AddOs();
        return true;
    case IDB_CFG_DELETE:
        DeleteOs();
        return true;
    case IDB_CFG_HOTKEY_SELECT:
        ChooseHotkey();
        return true;
    case IDB_CFG_HIDE_SELECT:
        ChooseHiddenPartitions();
        return true;
    case IDB_CFG_GENERATE:
        GenerateItemText();
        return true;
    case IDB_CFG_ITEM_PICTURE:
        UsePicture(PictureUse::Item);
        return true;
    case IDB_CFG_DEFAULT_1:
        UsePicture(PictureUse::Background, kDefaultPicture1);
        return true;
    case IDB_CFG_DEFAULT_2:
        UsePicture(PictureUse::Background, kDefaultPicture2);
        return true;
    case IDB_CFG_OWN_PICTURE:
        UsePicture(PictureUse::Background);
        return true;
    case IDCANCEL:
        End(0);
        return true;
    default:
        return false;
    }
}

void ConfigDialog::AddOs() {
    // Nothing is redrawn when the core refuses the new row. On success, ShowEntry shows whichever
    // entry the session now selects.
    if (!tolvin::AddOs(session_, EntryFromControls(), look_, io_.language)) return;
    UpdateCounters();
    ShowEntry();
    UpdateYRangeLabel();
    ComposeMenu(canvas_, session_.image, session_.workingHeader);
}

void ConfigDialog::DeleteOs() {
    if (!tolvin::DeleteOs(session_)) return;
    // The selection sat on the last row, which is gone or now the last: show what the table holds.
    if (session_.selectedItem >= MenuItemCount(session_.workingHeader) - 1) ShowEntry();
    UpdateCounters();
    UpdateYRangeLabel();
    ComposeMenu(canvas_, session_.image, session_.workingHeader);
}

void ConfigDialog::ChooseHotkey() {
    // The hotkey dialog starts from the entry's current key word; the entry and the name field
    // change only when it ends with IDOK.
    HotkeyDialog dialog(SelectedEntry().hotkey.get());
    if (dialog.Run(TheProcess().instance, IDD_HOTKEY, window()) != IDOK) return;
    SelectedEntry().hotkey = dialog.word();
    SetDlgItemTextA(window(), IDE_CFG_HOTKEY_NAME, dialog.keyName().c_str());
}

void ConfigDialog::ChooseHiddenPartitions() {
    // Partitions are offered in list order, filtered by the disk currently chosen in the controls
    // rather than the one stored in the entry.
    HiddenPartitionDialog dialog(HideablePartitions(PartitionsAsListed(), EntryFromControls().partitionDisk),
                                 SelectedEntry().hideMask.get());
    // A result of zero or less leaves the mask untouched; a positive result stores only the low 16
    // bits.
    if (dialog.Run(TheProcess().instance, IDD_HIDDEN, window()) <= 0) return;
    SelectedEntry().hideMask = static_cast<std::uint16_t>(dialog.mask() & 0xFFFF);
}

void ConfigDialog::GenerateItemText() {
    // With no colour chosen the selection is -1, which is clamped to colour 0.
    const int colour = Selection(IDC_CFG_ITEM_COLOUR);
    RenderItemText(canvas_, session_.image, session_.selectedItem, Utf8FromAnsi(ControlText(IDE_CFG_ITEM_TEXT)),
                   static_cast<std::uint8_t>(std::max(colour, 0)));
    DrawSample();
}

// A picture for the background (a file or a default picture) or for the
// selected item. One that cannot be read is told in the user's language under
// text 1010; one that cannot be used (too small) leaves the current one in place.
void ConfigDialog::UsePicture(PictureUse use, int defaultPictureId) {
    std::unique_ptr<Canvas> picture;
    Failure failure;
    if (defaultPictureId != 0) {
        picture = LoadDefaultPicture(defaultPictureId, io_.language, failure);
    } else {
        char path[kPathBytes] = {};
        // Cancelling the file dialog ends quietly. "BMP" is offered as the default extension only
        // for a background picture.
        if (!AskOpenFileName(kBmpFilter, use == PictureUse::Background ? "BMP" : nullptr, path, sizeof path)) return;
        picture = LoadPictureFile(Utf8FromAnsi(path), failure);
    }
    if (!picture) {
        io_.reporter.Error(MessageText(kTextLoadImageFailed, io_.language) + "\n" + FailureText(failure, io_.language));
        return;
    }
    if (use == PictureUse::Item) {
        // An item picture is drawn into the selected item's record and is not kept as the canvas
        // background.
        RenderItemPicture(canvas_, session_.image, session_.selectedItem, *picture, io_.reporter);
        return;
    }
    if (!ApplyBackground(canvas_, session_.image, session_.workingHeader, *picture, io_.reporter)) return;
    // The canvas takes ownership only after ApplyBackground succeeds, so a rejected picture is
    // freed here and the old one stays.
    canvas_.backgroundPicture = std::move(picture);
    RepaintPreview();
}

void ConfigDialog::LoadFromFile() {
    char path[kPathBytes] = {};
    if (!AskOpenFileName(kBinFilter, nullptr, path, sizeof path)) return;
    // The file dialogs answer in the ANSI code page; the core takes UTF-8 paths.
    LoadConfigFromFile(session_, Utf8FromAnsi(path), Context());
    // Refresh runs whatever the load returned, so the controls always match the session
    // afterwards.
    Refresh();
}

void ConfigDialog::SaveToFile() {
    char path[kPathBytes] = {};
    if (!AskSaveFileName(kBinFilter, "BIN", path, sizeof path)) return;
    // Saving changes nothing shown, so no refresh follows.
    SaveConfigToFile(session_, io_, Utf8FromAnsi(path), EntryFromControls(), HeaderFromControls());
}

// --- the controls and the session -------------------------------------------

void ConfigDialog::Refresh() {
    // Order matters: the menu is recomposed before the entry and counters draw on top of it, and
    // UpdateCounters also draws the highlight sample.
    UpdateYRangeLabel();
    ComposeMenu(canvas_, session_.image, session_.workingHeader);
    ShowHeader();
    ShowEntry();
    UpdateCounters();
    EnableWindow(Item(IDB_CFG_READ), session_.readFromDiskEnabled ? TRUE : FALSE);
}

void ConfigDialog::ShowHeader() {
    const HeaderControls c = ShowHeaderControls(session_);
    // FALSE writes the numbers unsigned.
    SetDlgItemInt(window(), IDE_CFG_MENU_X, c.menuX, FALSE);
    SetDlgItemInt(window(), IDE_CFG_MENU_Y, c.menuY, FALSE);
    CheckDlgButton(window(), IDK_CFG_AUTO_BOOT, c.autoBoot ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(window(), IDE_CFG_TIMEOUT, c.seconds, FALSE);
    SetDlgItemInt(window(), IDE_CFG_DEFAULT_OS, c.defaultEntry, FALSE);
    // A true lastSelect maps to index 0 and false to index 1, mirroring HeaderFromControls.
    SendMessageA(Item(IDC_CFG_AUTO_SELECT), CB_SETCURSEL, c.lastSelect ? 0 : 1, 0);
    SetText(IDE_CFG_AUX_LBA, c.auxLbaText);
    CheckDlgButton(window(), IDK_CFG_HIDE_MENU, c.hideMenu ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window(), IDK_CFG_HOTKEY_ONLY, c.hotkeySelectsOnly ? BST_CHECKED : BST_UNCHECKED);
    // Only the button whose offset equals the stored mode is checked; a mode of 5 or more leaves
    // all five unchecked.
    for (int j = 0; j < kModeButtons; ++j)
        CheckDlgButton(window(), IDO_CFG_BLINK + j,
                       session_.workingHeader.highlightMode == j ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(Item(IDC_CFG_HIGHLIGHT_BACK), CB_SETCURSEL, static_cast<WPARAM>(c.backgroundIndex), 0);
    SendMessageA(Item(IDC_CFG_HIGHLIGHT_FORE), CB_SETCURSEL, static_cast<WPARAM>(c.foregroundIndex), 0);
}

void ConfigDialog::ShowEntry() {
    // ShowEntryControls turns the selected entry into control values, resolving its partition
    // against the listed partitions.
    const EntryControls c = ShowEntryControls(session_, partitions_);
    const BootEntry& entry = SelectedEntry();
    SetText(IDE_CFG_FILE_NAME, c.fileName);
    SetText(IDE_CFG_LBA, c.lbaText);
    HWND list = Item(IDC_CFG_PARTITION);
    const auto count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    // An entry whose partition the list lacks shows none (and keeps its own when stored).
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT shown = PartitionItemData(c.partitionDisk, c.partitionNumber);
    // A negative partition number skips the search, so no line is selected. Otherwise the line
    // whose packed item data equals the entry's disk and number is selected.
    for (LRESULT i = 0; i < count && c.partitionNumber >= 0; ++i) {
        if (SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == shown) {
            SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
    SetDlgItemInt(window(), IDE_CFG_SECTORS, c.sectorCount, FALSE);
    // Sources 0, 1 and 2 map to the consecutive radio ids from IDO_CFG_FROM_PBR onward.
    const int sourceButton = IDO_CFG_FROM_PBR + c.source;
    CheckRadioButton(window(), IDO_CFG_FROM_PBR, IDO_CFG_FROM_LBA, sourceButton);
    // Called directly because checking a radio button in code sends no click to OnCommand.
    EnableBySource(sourceButton);
    SendMessageA(Item(IDC_CFG_BOOT_TYPE), CB_SETCURSEL, static_cast<WPARAM>(c.bootTypeIndex), 0);
    // (an entry loaded from elsewhere loses its flags on a GPT disk, where they cannot be set)
    CheckDlgButton(window(), IDK_CFG_ACTIVATE, c.activate && !gptDisk_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window(), IDK_CFG_HIDE, c.hide && !gptDisk_ ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window(), IDK_CFG_SWAP, c.swap ? BST_CHECKED : BST_UNCHECKED);
    EnableSwap();
    // On a GPT disk this enabling is undone again by the last line of the method.
    EnableWindow(Item(IDB_CFG_HIDE_SELECT), c.hide ? TRUE : FALSE);
    SetDlgItemTextA(window(), IDE_CFG_HOTKEY_NAME, KeyWordDisplayName(entry.hotkey.get()).c_str());
    // selectedItem counts from 1, so its record sits at index selectedItem - 1.
    const MenuItemRecord& record = session_.image.items[session_.selectedItem - 1];
    SetText(IDE_CFG_ITEM_TEXT, ItemTextOf(record, *canvas_.codepage));
    // The item's first colour byte doubles as the colour list index.
    SendMessageA(Item(IDC_CFG_ITEM_COLOUR), CB_SETCURSEL, record.colours[0], 0);
    // Only a primary partition can be made active; the partitions of a GPT
    // are neither activated nor hidden (sector 0 keeps its protective table).
    EnableWindow(Item(IDK_CFG_ACTIVATE), !gptDisk_ && IsPrimaryPartition(entry.partitionNumber) ? TRUE : FALSE);
    EnableWindow(Item(IDK_CFG_HIDE), gptDisk_ ? FALSE : TRUE);
    if (gptDisk_) EnableWindow(Item(IDB_CFG_HIDE_SELECT), FALSE);
}

void ConfigDialog::EnableBySource(int buttonId) {
    const SourceControls allowed = ControlsForSource(static_cast<std::uint8_t>(buttonId - IDO_CFG_FROM_PBR));
    // Sources that force the PBR boot type reset the list before it may be disabled, so a stale
    // type cannot remain selected.
    if (allowed.forcePbrType) SendMessageA(Item(IDC_CFG_BOOT_TYPE), CB_SETCURSEL, kBootPbr, 0);
    EnableWindow(Item(IDC_CFG_BOOT_TYPE), allowed.bootType);
    EnableWindow(Item(IDE_CFG_FILE_NAME), allowed.fileName);
    EnableWindow(Item(IDE_CFG_LBA), allowed.lbaAndCount);
    EnableWindow(Item(IDE_CFG_SECTORS), allowed.lbaAndCount);
}

// The swap is for a partition of another disk only.
void ConfigDialog::EnableSwap() {
    // EntryFromControls reads every control here only to learn the disk; with no line selected the
    // disk keeps EntryControls' default.
    EnableWindow(Item(IDK_CFG_SWAP), EntryFromControls().partitionDisk != 0 ? TRUE : FALSE);
}

void ConfigDialog::UpdateCounters() {
    SetDlgItemInt(window(), IDT_CFG_SELECTED, session_.selectedItem, FALSE);
    DrawSample();
    // Add and Delete follow how many rows the working header's menu can gain or lose.
    EnableWindow(Item(IDB_CFG_ADD), MenuHasRoomForRow(session_.workingHeader));
    EnableWindow(Item(IDB_CFG_DELETE), MenuCanLoseRow(session_.workingHeader));
    // Same rule as when the auto-select list changes.
    EnableWindow(Item(IDE_CFG_DEFAULT_OS), Selection(IDC_CFG_AUTO_SELECT) != 0);
}

void ConfigDialog::UpdateYRangeLabel() { SetText(IDT_CFG_Y_RANGE, MenuYRangeText(session_.workingHeader)); }

void ConfigDialog::DrawSample() {
    DrawHighlightSample(canvas_, session_.image, session_.workingHeader, session_.selectedItem);
}

EntryControls ConfigDialog::EntryFromControls() const {
    EntryControls c;
    // If no source button is checked, PBR is assumed.
    c.source = Checked(IDO_CFG_FROM_FILE) ? kSourceFile : Checked(IDO_CFG_FROM_LBA) ? kSourceLba : kSourcePbr;
    c.fileName = ControlText(IDE_CFG_FILE_NAME);
    c.lbaText = ControlText(IDE_CFG_LBA);
    // Parsed as unsigned; text that is not a number gives 0.
    c.sectorCount = GetDlgItemInt(window(), IDE_CFG_SECTORS, nullptr, FALSE);
    const int at = Selection(IDC_CFG_PARTITION);
    // With no line selected the partition fields keep their defaults, which, by ShowEntry's note,
    // keeps the entry's own partition when stored.
    if (at >= 0) {
        if (const ListedPartition* partition = PartitionOfItem(SendMessageA(Item(IDC_CFG_PARTITION), CB_GETITEMDATA, at, 0))) {
            c.partitionNumber = partition->record.number;
            c.partitionDisk = partition->disk;
        }
    }
    c.bootTypeIndex = Selection(IDC_CFG_BOOT_TYPE);
    c.activate = Checked(IDK_CFG_ACTIVATE);
    c.hide = Checked(IDK_CFG_HIDE);
    c.swap = Checked(IDK_CFG_SWAP);   // (kept for another disk only: SetEntryDisk)
    return c;
}

HeaderControls ConfigDialog::HeaderFromControls() const {
    HeaderControls c;
    c.menuX = GetDlgItemInt(window(), IDE_CFG_MENU_X, nullptr, FALSE);
    c.menuY = GetDlgItemInt(window(), IDE_CFG_MENU_Y, nullptr, FALSE);
    c.autoBoot = Checked(IDK_CFG_AUTO_BOOT);
    c.seconds = GetDlgItemInt(window(), IDE_CFG_TIMEOUT, nullptr, FALSE);
    // Index 0 of the auto-select list means "last selected".
    c.lastSelect = Selection(IDC_CFG_AUTO_SELECT) == 0;
    c.defaultEntry = GetDlgItemInt(window(), IDE_CFG_DEFAULT_OS, nullptr, FALSE);
    c.auxLbaText = ControlText(IDE_CFG_AUX_LBA);
    c.hideMenu = Checked(IDK_CFG_HIDE_MENU);
    c.hotkeySelectsOnly = Checked(IDK_CFG_HOTKEY_ONLY);
    // The first checked of the four modes; "none" leaves -1.
    for (int j = 0; j < kModeButtons - 1 && c.highlightMode < 0; ++j)
        if (Checked(IDO_CFG_BLINK + j)) c.highlightMode = j;
    // Either index is -1 when nothing is selected in its list.
    c.backgroundIndex = Selection(IDC_CFG_HIGHLIGHT_BACK);
    c.foregroundIndex = Selection(IDC_CFG_HIGHLIGHT_FORE);
    return c;
}

std::vector<ListedPartition> ConfigDialog::PartitionsAsListed() const {
    // Walks the combo in its shown order and maps each line's item data back to its partition;
    // lines with unmatched data are left out.
    std::vector<ListedPartition> listed;
    HWND list = Item(IDC_CFG_PARTITION);
    const auto count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (const ListedPartition* partition = PartitionOfItem(SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)))
            listed.push_back(*partition);
    return listed;
}

const ListedPartition* ConfigDialog::PartitionOfItem(LRESULT itemData) const {
    // Linear search by packed value; if two partitions packed alike, the first one wins.
    const auto found = std::find_if(partitions_.begin(), partitions_.end(), [&](const ListedPartition& p) {
        return PartitionItemData(p.disk, p.record.number) == itemData;
    });
    return found == partitions_.end() ? nullptr : &*found;
}

std::string ConfigDialog::ControlText(int id) const {
    // Text longer than 255 bytes is cut; every limit in kTextLimits is below that.
    char text[256] = {};
    GetDlgItemTextA(window(), id, text, sizeof text);
    return text;
}

int ConfigDialog::Selection(int id) const {
    // Returns CB_ERR (-1) when the list has no selection.
    return static_cast<int>(SendMessageA(Item(id), CB_GETCURSEL, 0, 0));
}

bool ConfigDialog::Checked(int id) const { return IsDlgButtonChecked(window(), id) == BST_CHECKED; }

void ConfigDialog::SetText(int id, const std::string& utf8) {
    SetDlgItemTextA(window(), id, AnsiFromUtf8(utf8).c_str());
}

// --- the preview control ------------------------------------------------------

void ConfigDialog::RepaintPreview() {
    // A repaint can be requested before OnInit has stored the preview handle.
    if (!preview_) return;
    // No erase is needed because painting fills the whole client area; UpdateWindow paints at once
    // instead of waiting for the queue.
    InvalidateRect(preview_, nullptr, FALSE);
    UpdateWindow(preview_);
}

void ConfigDialog::PaintPreviewControl(HDC dc) {
    // Nothing is drawn until both the canvas surface and the off-screen bitmap exist.
    if (!shown_ || !canvas_.surface) return;
    PaintPreview(canvas_, session_.selectedItem, *shown_);
    // The control may be taller than the field (it is sized in dialog units): it stays black all over.
    RECT client{};
    GetClientRect(preview_, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BitBlt(dc, 0, 0, kPreviewWidth, kPreviewHeight, shown_->Dc(), 0, 0, SRCCOPY);
}

// A click on an item row stores the controls into the selected entry and selects the row.
void ConfigDialog::PreviewClicked(int y) {
    // Row 0 is a click outside the item rows. Clicking the row already selected does nothing, so
    // no store happens.
    const unsigned row = PreviewClickRow(y, session_.workingHeader);
    if (row == 0 || row == session_.selectedItem) return;
    // The current controls are stored into the old entry before the selection moves; otherwise its
    // edits would be lost when ShowEntry loads the new one.
    StoreEntry(session_, EntryFromControls());
    session_.selectedItem = row;
    UpdateCounters();
    ShowEntry();
    RepaintPreview();
}

LRESULT CALLBACK ConfigDialog::PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
    auto& dialog = *reinterpret_cast<ConfigDialog*>(self);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        dialog.PaintPreviewControl(dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The y coordinate is cast to short so a position above the client area is negative rather
        // than a large number; both mouse buttons select a row.
        dialog.PreviewClicked(static_cast<short>(HIWORD(lParam)));
        // Falls through to DefSubclassProc, so the default handling of the click still runs.
        break;
    case WM_SETCURSOR:
        // The hand cursor covers the whole preview; returning TRUE stops any further cursor
        // setting.
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace tolvin::win32
