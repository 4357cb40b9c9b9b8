// The configuration dialog (101) with its hotkey (102) and hidden-partition
// (103) dialogs, driven through window messages as a user would: on a disk
// without the loader, the rows are added and deleted, picked in the preview,
// one entry is set up to boot a file with a hotkey and a hide mask, the menu
// is written and read back, saved and loaded, and bad pictures are refused.
// The preview's pixels are kept for the boot test, which compares them with
// the screen of the installed menu.
#include "tests/gui/config_scenario.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "common/le_bytes.h"
#include "config/loader_image.h"
#include "partitions/partition_list.h"
#include "tests/gui/driver_support.h"

namespace guitest {

namespace {

constexpr int kPreviewMenu = 24;   // the menu's place in the preview control
constexpr int kRowHeight = 16;

struct Captions {
    std::wstring config, hotkey, hidden;
};

Captions CaptionsOf(Language language) {
    if (language == Language::SimplifiedChinese) return {L"配置 TOLVIN", L"自定义热键", L"自定义分区显示/隐藏状态"};
    return {L"Config TOLVIN", L"Customisze hotkey", L"Customize partitions show/hide status"};
}

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 30000, &result);
    return static_cast<LRESULT>(result);
}

// A visible dialog of the process with this caption; null after two minutes.
HWND WaitForWindow(DWORD process, const std::wstring& caption) {
    HWND found = nullptr;
    WaitFor([&] {
        return (found = FindDialog(process, [&](HWND w) { return IsWindowVisible(w) && Text(w) == caption; }));
    });
    return found;
}

// A visible dialog of the process other than those given: a message box or a file dialog.
HWND WaitForOther(DWORD process, std::initializer_list<HWND> known) {
    HWND found = nullptr;
    WaitFor([&] {
        return (found = FindDialog(process, [&](HWND w) {
                    if (!IsWindowVisible(w)) return false;
                    for (HWND k : known)
                        if (w == k) return false;
                    return true;
                }));
    });
    return found;
}

void Close(HWND box, int button) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

// A click on a button that does its work at once (no modal box).
void Click(HWND dialog, int id) { Send(GetDlgItem(dialog, id), BM_CLICK); }
// A click on a button that opens a modal dialog or box: posted.
void ClickLater(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::wstring ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
bool Checked(HWND dialog, int id) { return Send(GetDlgItem(dialog, id), BM_GETCHECK) == BST_CHECKED; }
int Selected(HWND dialog, int id) { return static_cast<int>(Send(GetDlgItem(dialog, id), CB_GETCURSEL)); }

void Choose(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    Send(list, CB_SETCURSEL, static_cast<WPARAM>(index));
    Send(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void SetItemText(HWND dialog, int id, const std::wstring& text) {
    Send(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Keystrokes as characters, through the field's own filter.
void Type(HWND field, const std::wstring& text) {
    for (wchar_t c : text) Send(field, WM_CHAR, c, 1);
}

// Puts text on the clipboard, so that a paste that gets through would show.
void SetClipboardText(const char* text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    const std::size_t size = std::strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory) {
        std::memcpy(GlobalLock(memory), text, size);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

void FocusOn(HWND dialog, HWND control) { Send(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE); }

std::vector<std::wstring> ComboLines(HWND dialog, int id) {
    std::vector<std::wstring> lines;
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = Send(list, CB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t line[512] = {};
        Send(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.push_back(line);
    }
    return lines;
}

void ClickPreview(HWND dialog, int y) {
    HWND preview = GetDlgItem(dialog, IDP_CFG_PREVIEW);
    Send(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
    Send(preview, WM_LBUTTONUP, 0, MAKELPARAM(60, y));
}

int RowY(int row) { return kPreviewMenu + kRowHeight * row + kRowHeight / 2; }

// The preview control's pixels as the screen shows them (a drawing context
// of another process's window gives none under Wine): the control's client
// area, which nothing covers while the dialog is the active window.
void SavePreview(HWND dialog, const std::string& path) {
    HWND preview = GetDlgItem(dialog, IDP_CFG_PREVIEW);
    Send(preview, WM_NULL);   // the paint it was sent has been done
    RECT client{};
    GetClientRect(preview, &client);
    POINT origin{0, 0};
    ClientToScreen(preview, &origin);
    HDC screen = GetDC(nullptr);
    SaveDcArea(screen, origin.x, origin.y, client.right, client.bottom, path);
    ReleaseDC(nullptr, screen);
}

// A list-view message whose parameter is a structure: the structure (and a
// text buffer after it) lives in the program's memory for the call.
class RemoteItem {
public:
    RemoteItem(HANDLE process) : process_(process) {
        memory_ = static_cast<char*>(
            VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kTextBytes, MEM_COMMIT, PAGE_READWRITE));
    }
    ~RemoteItem() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    }
    void SetState(HWND list, int row, UINT state, UINT mask) {
        LVITEMW item{};
        item.stateMask = mask;
        item.state = state;
        Call(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), item);
    }
    std::wstring RowText(HWND list, int row) {
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = reinterpret_cast<LPWSTR>(memory_ + sizeof(LVITEMW));
        item.cchTextMax = kTextBytes / sizeof(wchar_t);
        Call(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), item);
        wchar_t text[kTextBytes / sizeof(wchar_t)] = {};
        ReadProcessMemory(process_, memory_ + sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t), nullptr);
        return text;
    }

private:
    static constexpr int kTextBytes = 1024;
    void Call(HWND list, UINT message, WPARAM wParam, const LVITEMW& item) {
        if (!memory_) return;
        WriteProcessMemory(process_, memory_, &item, sizeof item, nullptr);
        Send(list, message, wParam, reinterpret_cast<LPARAM>(memory_));
    }
    HANDLE process_;
    char* memory_ = nullptr;
};

bool RowChecked(HWND list, int row) {
    return (Send(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Answers the program's open or save dialog with a path.
void AnswerFileDialog(const Configurator& app, HWND owner, const std::string& path) {
    HWND files = WaitForOther(app.process(), {app.main(), owner});
    if (!files) return;
    HWND edit = nullptr;
    WaitFor([&] {
        EnumChildWindows(files, FindEdit, reinterpret_cast<LPARAM>(&edit));
        return edit != nullptr;
    });
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(path).c_str()));
    PostMessageW(files, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(files) || !IsWindowVisible(files); });
}

// The next box over owner: its text, answered with OK; with a screenshot path,
// a picture of the screen with the box is kept there first.
std::wstring TakeBox(const Configurator& app, std::initializer_list<HWND> known, const std::string& screenshot = "") {
    HWND box = WaitForOther(app.process(), known);
    if (!box) return L"<no box>";
    if (!screenshot.empty()) Screenshot(screenshot);
    const std::wstring text = Configurator::BoxText(box);
    Close(box, IDOK);
    return text;
}

// A picture refused by the configuration dialog: text 1010 over the file's
// name and the reader's reason, all in the language of the interface.
bool PictureRefused(const std::wstring& box, Language language, const std::string& file) {
    const std::wstring headline = Expected(tolvin::kTextLoadImageFailed, language) + L"\n";
    return box.rfind(headline, 0) == 0 && box.find(Wide(file)) != std::wstring::npos &&
           box.find(Expected(tolvin::kTextBmpNotBmp, language)) != std::wstring::npos;
}

// A picture of one grey colour.
void WriteGreyBmp(const std::string& path, int width, int height) {
    WriteBmp24(path, width, height, std::vector<char>(static_cast<std::size_t>((width * 3 + 3) & ~3) * height, 0x40));
}

// The line of the partition list whose partition number is n.
int LineOfPartition(const std::vector<std::wstring>& lines, int n) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (tolvin::ParsePartitionNumber(Utf8(lines[i])) == n) return static_cast<int>(i);
    return -1;
}

void RowsAddedDeletedAndPicked(HWND dialog) {
    int adds = 0;
    while (Enabled(dialog, IDB_CFG_ADD) && adds < 10) {
        Click(dialog, IDB_CFG_ADD);
        ++adds;
    }
    Check(adds == 6 && ItemText(dialog, IDT_CFG_Y_RANGE) == L"(0-14):" && ItemText(dialog, IDT_CFG_SELECTED) == L"8" &&
              ItemText(dialog, IDE_CFG_ITEM_TEXT) == L"* This is the new OS." && Checked(dialog, IDO_CFG_FROM_PBR),
          "Add an OS up to 9 rows: then disabled; the new row is selected, from PBR; the Y range follows",
          std::to_string(adds) + " adds, " + Utf8(ItemText(dialog, IDT_CFG_Y_RANGE)));
    int deletes = 0;
    while (Enabled(dialog, IDB_CFG_DELETE) && deletes < 10) {
        Click(dialog, IDB_CFG_DELETE);
        ++deletes;
    }
    Check(deletes == 7 && ItemText(dialog, IDT_CFG_Y_RANGE) == L"(0-21):" && ItemText(dialog, IDT_CFG_SELECTED) == L"1",
          "Delete an OS down to 2 rows: then disabled; the selection moves up to row 1",
          std::to_string(deletes) + " deletes, " + Utf8(ItemText(dialog, IDT_CFG_Y_RANGE)));
    Click(dialog, IDB_CFG_ADD);
    Check(ItemText(dialog, IDT_CFG_SELECTED) == L"2" && ItemText(dialog, IDT_CFG_Y_RANGE) == L"(0-20):",
          "one more Add: 3 rows, row 2 selected");

    ClickPreview(dialog, RowY(0));
    const bool titleSelectsNothing = ItemText(dialog, IDT_CFG_SELECTED) == L"2";
    ClickPreview(dialog, RowY(1));
    const bool rowOne = ItemText(dialog, IDT_CFG_SELECTED) == L"1" && ItemText(dialog, IDE_CFG_ITEM_TEXT) == L"* This is OS 1.";
    ClickPreview(dialog, RowY(3));   // the next-device row
    Check(titleSelectsNothing && rowOne && ItemText(dialog, IDT_CFG_SELECTED) == L"1",
          "a click on an item row of the preview selects it; the title and the next-device row select nothing");

    Click(dialog, IDO_CFG_FROM_FILE);
    Check(Enabled(dialog, IDE_CFG_FILE_NAME) && !Enabled(dialog, IDE_CFG_LBA) && !Enabled(dialog, IDE_CFG_SECTORS) &&
              Enabled(dialog, IDC_CFG_BOOT_TYPE),
          "from a file: the name and the boot type are usable, the LBA and count are not");
    Choose(dialog, IDC_CFG_BOOT_TYPE, 3);
    Click(dialog, IDO_CFG_FROM_PBR);
    Check(!Enabled(dialog, IDE_CFG_FILE_NAME) && !Enabled(dialog, IDE_CFG_LBA) && !Enabled(dialog, IDE_CFG_SECTORS) &&
              !Enabled(dialog, IDC_CFG_BOOT_TYPE) && Selected(dialog, IDC_CFG_BOOT_TYPE) == 0,
          "from PBR greys the boot type (set to PBR), the name, the LBA and the count");
}

// Dialog 102 over entry 1: the hex field and the key field follow each other.
void HotkeyChosen(const Configurator& app, HWND dialog, const std::string& shots, Language language) {
    ClickLater(dialog, IDB_CFG_HOTKEY_SELECT);
    HWND hotkey = WaitForWindow(app.process(), CaptionsOf(language).hotkey);
    Check(hotkey != nullptr, "Select opens the hotkey dialog");
    if (!hotkey) return;
    HWND hex = GetDlgItem(hotkey, IDE_HOTKEY_HEX), key = GetDlgItem(hotkey, IDH_HOTKEY_KEY);
    Check(Text(hex) == L"0231" && Send(key, HKM_GETHOTKEY) == '1', "it opens on the entry's word: 0231, the key 1");
    FocusOn(hotkey, hex);
    Send(hex, EM_SETSEL, 0, -1);
    Type(hex, L"3920");
    Check(Send(key, HKM_GETHOTKEY) == VK_SPACE, "typing 3920 shows Space in the key field");
    Send(hex, EM_SETSEL, 0, -1);
    Type(hex, L"48e0");
    Check(Text(hex) == L"48E0" && Send(key, HKM_GETHOTKEY) == (VK_UP | HOTKEYF_EXT << 8),
          "typing 48e0 gives 48E0 and the extended Up arrow", Utf8(Text(hex)));
    Send(hex, EM_SETSEL, 0, -1);
    Type(hex, L"zq!");
    SetClipboardText("1234");
    Send(hex, WM_PASTE);
    Check(Text(hex) == L"48E0", "other characters and pastes are not taken", Utf8(Text(hex)));

    // Ctrl+1 struck in the key field: INT 16h has no word for it.
    FocusOn(hotkey, key);
    Send(key, HKM_SETHOTKEY, MAKEWORD('1', HOTKEYF_CONTROL));
    PostMessageW(hotkey, WM_COMMAND, MAKEWPARAM(IDH_HOTKEY_KEY, EN_CHANGE), reinterpret_cast<LPARAM>(key));
    const std::wstring warning = TakeBox(app, {app.main(), dialog, hotkey});
    Check(warning == Expected(tolvin::kTextKeyNotSupported, language) &&
              Send(key, HKM_GETHOTKEY) == (VK_UP | HOTKEYF_EXT << 8) && Text(hex) == L"48E0",
          "an unsupported key is refused with text 1017 and the previous key comes back", Utf8(warning));

    FocusOn(hotkey, hex);
    Send(hex, EM_SETSEL, 0, -1);
    Type(hex, L"3920");
    Screenshot(shots + "-hotkey.bmp");
    Close(hotkey, IDOK);
    const std::wstring name = ItemText(dialog, IDE_CFG_HOTKEY_NAME);
    Check(!IsWindow(hotkey) && !name.empty() && name != L"[Bad Key]", "OK shows the key's name", Utf8(name));
}

// Dialog 103 over entry 1: the Linux partition (number 1) is to be hidden.
void HiddenPartitionsChosen(const Configurator& app, HWND dialog, const std::string& shots, Language language) {
    Click(dialog, IDK_CFG_HIDE);
    Check(Enabled(dialog, IDB_CFG_HIDE_SELECT), "Hide these partitions enables Select...");
    const std::vector<std::wstring> lines = ComboLines(dialog, IDC_CFG_PARTITION);
    for (int round = 0; round < 2; ++round) {
        ClickLater(dialog, IDB_CFG_HIDE_SELECT);
        HWND hidden = WaitForWindow(app.process(), CaptionsOf(language).hidden);
        Check(hidden != nullptr, "Select... opens the hidden-partition dialog");
        if (!hidden) return;
        HWND list = GetDlgItem(hidden, IDL_HIDDEN_LIST);
        RemoteItem remote(app.handle());
        std::vector<std::wstring> rows;
        for (LRESULT i = 0; i < Send(list, LVM_GETITEMCOUNT); ++i) rows.push_back(remote.RowText(list, static_cast<int>(i)));
        const int linux = LineOfPartition(rows, 1), fat = LineOfPartition(rows, 0);
        const auto styles = Send(list, LVM_GETEXTENDEDLISTVIEWSTYLE);
        if (round == 0) {
            Check(rows == lines && linux >= 0 && fat >= 0 && !RowChecked(list, linux) && !RowChecked(list, fat) &&
                      (styles & (LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT)) ==
                          (LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
                  "one row per partition line, as listed, with check boxes, grid lines and full-row select; none checked");
            remote.SetState(list, linux, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK);
            Send(list, WM_NULL);
            Sleep(200);   // the check box drawn before the picture is taken
            Screenshot(shots + "-hidden.bmp");
            Close(hidden, IDOK);
        } else {
            Check(linux >= 0 && fat >= 0 && RowChecked(list, linux) && !RowChecked(list, fat),
                  "opened again, the mask shows the checked line only");
            Close(hidden, IDCANCEL);
        }
    }
}

void EntryOneSetUp(const Configurator& app, HWND dialog, const std::string& shots, Language language) {
    ClickPreview(dialog, RowY(1));
    Click(dialog, IDO_CFG_FROM_FILE);
    HWND name = GetDlgItem(dialog, IDE_CFG_FILE_NAME);
    SetItemText(dialog, IDE_CFG_FILE_NAME, L"");
    Type(name, L"payload.bin\x00E9");
    SetClipboardText("X");
    Send(name, WM_PASTE);
    Check(Text(name) == L"payload.bin", "the file name takes 7-bit characters only and no paste", Utf8(Text(name)));
    Choose(dialog, IDC_CFG_PARTITION, LineOfPartition(ComboLines(dialog, IDC_CFG_PARTITION), 0));
    Choose(dialog, IDC_CFG_BOOT_TYPE, 0);
    HotkeyChosen(app, dialog, shots, language);
    HiddenPartitionsChosen(app, dialog, shots, language);
    Click(dialog, IDO_CFG_BLINK + 3);
    Choose(dialog, IDC_CFG_HIGHLIGHT_BACK, 4);
    Choose(dialog, IDC_CFG_HIGHLIGHT_FORE, 14);
    SetItemText(dialog, IDE_CFG_ITEM_TEXT, L"Boot payload.bin");
    Choose(dialog, IDC_CFG_ITEM_COLOUR, 11);
    Click(dialog, IDB_CFG_GENERATE);
    SetItemText(dialog, IDE_CFG_MENU_X, L"10");
    SetItemText(dialog, IDE_CFG_MENU_Y, L"3");
    SetItemText(dialog, IDE_CFG_TIMEOUT, L"5");
    if (Checked(dialog, IDK_CFG_AUTO_BOOT)) Click(dialog, IDK_CFG_AUTO_BOOT);   // the menu waits for a key
}

void ReadBack(HWND dialog) {
    Check(ItemText(dialog, IDT_CFG_VERSION) == L"Current version: 0.2.1" && Enabled(dialog, IDB_CFG_READ),
          "opened again: the version installed, Read from Disk enabled", Utf8(ItemText(dialog, IDT_CFG_VERSION)));
    Check(ItemText(dialog, IDE_CFG_MENU_X) == L"10" && ItemText(dialog, IDE_CFG_MENU_Y) == L"3" &&
              ItemText(dialog, IDE_CFG_TIMEOUT) == L"5" && !Checked(dialog, IDK_CFG_AUTO_BOOT) && Checked(dialog, IDO_CFG_BLINK + 3) &&
              Selected(dialog, IDC_CFG_HIGHLIGHT_BACK) == 4 && Selected(dialog, IDC_CFG_HIGHLIGHT_FORE) == 14 &&
              ItemText(dialog, IDT_CFG_Y_RANGE) == L"(0-20):",
          "the settings read back as written");
    Check(ItemText(dialog, IDE_CFG_FILE_NAME) == L"PAYLOAD.BIN" && Checked(dialog, IDO_CFG_FROM_FILE) &&
              Checked(dialog, IDK_CFG_HIDE) && Enabled(dialog, IDB_CFG_HIDE_SELECT) &&
              ItemText(dialog, IDE_CFG_ITEM_TEXT) == L"Boot payload.bin" && Selected(dialog, IDC_CFG_ITEM_COLOUR) == 11,
          "entry 1 reads back: the file name in upper case, the hide flag, the item text and colour",
          Utf8(ItemText(dialog, IDE_CFG_FILE_NAME)));
}

void SavedLoadedAndPicturesRefused(const Configurator& app, HWND dialog, const std::string& dir) {
    const std::string saved = dir + "\\saved.bin";
    ClickLater(dialog, IDB_CFG_SAVE);
    AnswerFileDialog(app, dialog, saved);
    const std::wstring said = TakeBox(app, {app.main(), dialog});
    Check(said == Expected(tolvin::kTextFileSaved, Language::English) && ReadFileBytes(saved, 0x4000).size() > 512,
          "Save to File writes the image and says so", Utf8(said));
    Click(dialog, IDB_CFG_ADD);
    SetItemText(dialog, IDE_CFG_MENU_X, L"20");
    ClickLater(dialog, IDB_CFG_LOAD);
    AnswerFileDialog(app, dialog, saved);
    WaitFor([&] { return ItemText(dialog, IDT_CFG_Y_RANGE) == L"(0-20):"; });
    Check(ItemText(dialog, IDT_CFG_Y_RANGE) == L"(0-20):" && ItemText(dialog, IDE_CFG_MENU_X) == L"10" &&
              ItemText(dialog, IDT_CFG_SELECTED) == L"1" && ItemText(dialog, IDE_CFG_FILE_NAME) == L"PAYLOAD.BIN",
          "Load from File brings back what was saved");

    const std::string small = dir + "\\small.bmp", text = dir + "\\not-a-picture.bmp";
    WriteGreyBmp(small, 199, 48);
    std::ofstream(text) << "not a bitmap\n";
    SavePreview(dialog, dir + "\\before.bmp");
    ClickLater(dialog, IDB_CFG_OWN_PICTURE);
    AnswerFileDialog(app, dialog, small);
    const std::wstring warning = TakeBox(app, {app.main(), dialog});
    SavePreview(dialog, dir + "\\after-small.bmp");
    Check(warning == Expected(tolvin::kTextBitmapHint, Language::English) &&
              ReadFileBytes(dir + "\\before.bmp", 1 << 20) == ReadFileBytes(dir + "\\after-small.bmp", 1 << 20),
          "a background of 199 x 48 is refused with text 1007 and the preview stays", Utf8(warning));
    ClickLater(dialog, IDB_CFG_OWN_PICTURE);
    AnswerFileDialog(app, dialog, text);
    const std::wstring failed = TakeBox(app, {app.main(), dialog});
    Check(PictureRefused(failed, Language::English, "not-a-picture.bmp"),
          "a file that is no bitmap gives LoadImage Failed!, the file and why", Utf8(failed));
    ClickLater(dialog, IDB_CFG_ITEM_PICTURE);
    AnswerFileDialog(app, dialog, text);
    const std::wstring itemFailed = TakeBox(app, {app.main(), dialog});
    SavePreview(dialog, dir + "\\after-text.bmp");
    Check(PictureRefused(itemFailed, Language::English, "not-a-picture.bmp") &&
              ReadFileBytes(dir + "\\before.bmp", 1 << 20) == ReadFileBytes(dir + "\\after-text.bmp", 1 << 20),
          "so does it for the item picture; the preview stays", Utf8(itemFailed));
    // The buttons that do change the picture: each shows at once.
    const auto shown = [&](const char* name) {
        SavePreview(dialog, dir + "\\" + name + ".bmp");
        return ReadFileBytes(dir + "\\" + name + ".bmp", 1 << 20);
    };
    // What the screen shows may come a moment after the paint: each is awaited.
    const Bytes before = ReadFileBytes(dir + "\\before.bmp", 1 << 20);
    Bytes second, first, rowTwo, picture;
    Click(dialog, IDB_CFG_DEFAULT_2);
    const bool secondShown = WaitFor([&] { return (second = shown("default-2")) != before; });
    Click(dialog, IDB_CFG_DEFAULT_1);
    const bool firstShown = WaitFor([&] { return (first = shown("default-1")) != second; });
    // The highlight sample covers the selected row: the new picture of row 1
    // shows once row 2 is selected.
    ClickPreview(dialog, RowY(2));
    WaitFor([&] { return (rowTwo = shown("row-2")) != first; });
    ClickPreview(dialog, RowY(1));
    WaitFor([&] { return shown("row-1") != rowTwo; });
    const std::string grey = dir + "\\grey.bmp";
    WriteGreyBmp(grey, 184, 16);
    ClickLater(dialog, IDB_CFG_ITEM_PICTURE);
    AnswerFileDialog(app, dialog, grey);
    Send(dialog, WM_NULL);
    ClickPreview(dialog, RowY(2));
    const bool pictureShown = WaitFor([&] { return (picture = shown("item-picture")) != rowTwo && picture != first; });
    Check(secondShown && firstShown && pictureShown,
          "Default 2, Default 1 and an item picture each change the preview at once");
}

}  // namespace

void ConfigDialogScenario(const std::string& exe, const std::string& dir, const std::string& disk,
                          const std::string& shots) {
    const Captions captions = CaptionsOf(Language::English);
    Configurator app(exe, {disk});
    if (!app.main()) return;
    app.Press(IDB_MAIN_CONFIG);
    HWND dialog = WaitForWindow(app.process(), captions.config);
    Check(dialog != nullptr, "Install/Config opens the configuration dialog");
    if (!dialog) return;
    Check(ItemText(dialog, IDT_CFG_VERSION) == L"Current version: N/A" && !Enabled(dialog, IDB_CFG_READ),
          "a disk without the loader: version N/A, Read from Disk disabled", Utf8(ItemText(dialog, IDT_CFG_VERSION)));
    Check(ComboLines(dialog, IDC_CFG_PARTITION).size() == 2 && ItemText(dialog, IDT_CFG_Y_RANGE) == L"(0-20):" &&
              ItemText(dialog, IDT_CFG_SELECTED) == L"1" && ItemText(dialog, IDE_CFG_ITEM_TEXT) == L"* This is OS 1." &&
              Selected(dialog, IDC_CFG_AUTO_SELECT) == 0 && !Enabled(dialog, IDE_CFG_DEFAULT_OS),
          "one default entry per partition line (2 lines, 3 rows), row 1 selected, Last select");
    RowsAddedDeletedAndPicked(dialog);
    EntryOneSetUp(app, dialog, shots, Language::English);
    ClickPreview(dialog, RowY(1));
    SavePreview(dialog, dir + "\\preview.bmp");
    Screenshot(shots + "-config.bmp");

    ClickLater(dialog, IDB_CFG_WRITE);
    const std::wstring installed = TakeBox(app, {app.main(), dialog}, shots + "-installed.bmp");
    WaitFor([&] { return !IsWindow(dialog); });
    const std::wstring installedTail = L"\\config-disk.img!";   // an image file is named by its path
    Check(installed.rfind(L"TOLVIN v0.21 successfully installed to ", 0) == 0 && installed.size() > installedTail.size() &&
              installed.compare(installed.size() - installedTail.size(), installedTail.size(), installedTail) == 0 &&
              !IsWindow(dialog),
          "Write to Disk installs, names the image file, says so and ends the dialog", Utf8(installed));

    app.Press(IDB_MAIN_CONFIG);
    dialog = WaitForWindow(app.process(), captions.config);
    if (!dialog) return;
    ReadBack(dialog);
    SavedLoadedAndPicturesRefused(app, dialog, dir);
    ClickLater(dialog, IDCANCEL);
    WaitFor([&] { return !IsWindow(dialog); });
    Check(!IsWindow(dialog) && app.Exit() == 0, "Cancel ends the dialog; E&xit the program");
}

void AnotherDisksPartition(const std::string& exe, const std::string& dir, const std::string& disk) {
    const Captions captions = CaptionsOf(Language::English);
    const std::string second = dir + "\\second-disk.img";   // the same partitions, so the numbers repeat
    CopyFileA(disk.c_str(), second.c_str(), FALSE);
    const Bytes before = ReadFileBytes(disk, 1 << 20);
    Configurator app(exe, {disk, second});
    Check(app.main() != nullptr, "the main window opens with two disks");
    if (!app.main()) return;
    app.Press(IDB_MAIN_CONFIG);
    HWND dialog = WaitForWindow(app.process(), captions.config);
    Check(dialog != nullptr, "the configuration dialog opens with a second disk");
    if (!dialog) return;
    const std::vector<std::wstring> lines = ComboLines(dialog, IDC_CFG_PARTITION);
    Check(lines.size() == 4 && lines[2].rfind(L"hd1  0:(", 0) == 0 && lines[3].rfind(L"hd1  1:(", 0) == 0,
          "the second disk's partitions follow as hd1 lines", lines.size() == 4 ? Utf8(lines[2]) : "");
    ClickPreview(dialog, RowY(1));
    Choose(dialog, IDC_CFG_PARTITION, 2);
    Check(Enabled(dialog, IDK_CFG_SWAP), "Swap can be checked for another disk's partition");
    Click(dialog, IDK_CFG_SWAP);
    ClickPreview(dialog, RowY(2));
    Check(Selected(dialog, IDC_CFG_PARTITION) != 2, "row 2 shows its own partition");
    ClickPreview(dialog, RowY(1));
    Check(Selected(dialog, IDC_CFG_PARTITION) == 2 && Checked(dialog, IDK_CFG_SWAP) && Enabled(dialog, IDK_CFG_SWAP),
          "back on row 1: hd1's partition 0, not the boot disk's of the same number, and Swap checked",
          std::to_string(Selected(dialog, IDC_CFG_PARTITION)));
    // The loader hides partitions on the disk the entry boots: only hd1's are offered.
    Click(dialog, IDK_CFG_HIDE);
    ClickLater(dialog, IDB_CFG_HIDE_SELECT);
    HWND hidden = WaitForWindow(app.process(), captions.hidden);
    Check(hidden != nullptr, "Select... opens the hidden-partition dialog for hd1's entry");
    if (hidden) {
        HWND list = GetDlgItem(hidden, IDL_HIDDEN_LIST);
        RemoteItem remote(app.handle());
        std::vector<std::wstring> rows;
        for (LRESULT i = 0; i < Send(list, LVM_GETITEMCOUNT); ++i) rows.push_back(remote.RowText(list, static_cast<int>(i)));
        Check(lines.size() == 4 && rows == std::vector<std::wstring>{lines[2], lines[3]},
              "it lists the partitions of the entry's disk only", rows.empty() ? "" : Utf8(rows[0]));
        Screenshot(dir + "\\hidden-other-disk.bmp");
        Close(hidden, IDCANCEL);
    }
    Choose(dialog, IDC_CFG_PARTITION, 0);
    Check(!Enabled(dialog, IDK_CFG_SWAP), "the boot disk's own partition cannot swap");
    ClickLater(dialog, IDCANCEL);
    WaitFor([&] { return !IsWindow(dialog); });
    Check(!IsWindow(dialog) && app.Exit() == 0 && ReadFileBytes(disk, 1 << 20) == before,
          "Cancel writes nothing and ends the dialog");
}

void ForeignSectorsAsked(const std::string& exe, const std::string& dir, const std::string& disk, Language language) {
    const Captions captions = CaptionsOf(language);
    const std::string used = dir + "\\used-gap.img";   // something of somebody's where the loader would go
    CopyFileA(disk.c_str(), used.c_str(), FALSE);
    {
        std::fstream file(used, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(2 * 512);
        file << std::string(512, '\x5D');
    }
    const Bytes before = ReadFileBytes(used, 1 << 20);
    Configurator app(exe, {used});
    Check(app.main() != nullptr, "the main window opens over a disk whose gap is in use");
    if (!app.main()) return;
    app.Press(IDB_MAIN_CONFIG);
    HWND dialog = WaitForWindow(app.process(), captions.config);
    if (!dialog) return;
    ClickLater(dialog, IDB_CFG_WRITE);
    HWND box = WaitForOther(app.process(), {app.main(), dialog});
    const std::wstring asked = box ? Configurator::BoxText(box) : L"";
    if (box) {
        SendMessageW(box, WM_NULL, 0, 0);
        Sleep(300);   // the box painted before the picture is taken
        Screenshot(dir + "\\foreign-sectors.bmp");
        Close(box, IDCANCEL);
    }
    Check(asked.find(L"LBA 2..2: " + Expected(tolvin::kTextForeignData, language)) != std::wstring::npos,
          "Write names the used sectors and asks first", Utf8(asked));
    Check(IsWindow(dialog) && ReadFileBytes(used, 1 << 20) == before, "answered Cancel, nothing is written");
    ClickLater(dialog, IDCANCEL);
    WaitFor([&] { return !IsWindow(dialog); });
    Check(app.Exit() == 0, "E&xit ends the program with code 0");
}

void ChineseConfigDialogs(const std::string& exe, const std::string& disk, const std::string& shots) {
    const Captions captions = CaptionsOf(Language::SimplifiedChinese);
    Configurator app(exe, {disk});
    if (!app.main()) return;
    app.Press(IDB_MAIN_CONFIG);
    HWND dialog = WaitForWindow(app.process(), captions.config);
    Check(dialog != nullptr, "the Chinese configuration dialog opens");
    if (!dialog) return;
    const auto texts = ChildTexts(dialog);
    Check(Contains(texts, L"预览") && Contains(texts, L"写入磁盘(&W)") &&
              ItemText(dialog, IDE_CFG_ITEM_TEXT) == L"* 这是第 1 个系统." &&
              ItemText(dialog, IDT_CFG_VERSION) == L"当前已安装版本: N/A",
          "its texts, the default item text and the version are Chinese", Utf8(ItemText(dialog, IDE_CFG_ITEM_TEXT)));
    Screenshot(shots + "-config.bmp");
    const auto openAndShoot = [&](int button, const std::wstring& caption, const char* name) {
        ClickLater(dialog, button);
        HWND opened = WaitForWindow(app.process(), caption);
        Check(opened != nullptr, std::string("the Chinese ") + name + " dialog opens");
        if (!opened) return;
        Screenshot(shots + "-" + name + ".bmp");
        Close(opened, IDCANCEL);
    };
    const std::string notPicture = shots + "-not-a-picture.bmp";
    std::ofstream(notPicture) << "not a bitmap\n";
    ClickLater(dialog, IDB_CFG_OWN_PICTURE);
    AnswerFileDialog(app, dialog, notPicture);
    const std::wstring failed = TakeBox(app, {app.main(), dialog}, shots + "-picture-refused.bmp");
    Check(PictureRefused(failed, Language::SimplifiedChinese, "not-a-picture.bmp"),
          "a file that is no bitmap is refused in Chinese", Utf8(failed));
    openAndShoot(IDB_CFG_HOTKEY_SELECT, captions.hotkey, "hotkey");
    Click(dialog, IDK_CFG_HIDE);
    openAndShoot(IDB_CFG_HIDE_SELECT, captions.hidden, "hidden");

    // The default item text goes to the disk in the system's code page (936): GBK, not UTF-8.
    ClickLater(dialog, IDB_CFG_WRITE);
    const std::wstring installed = TakeBox(app, {app.main(), dialog});
    WaitFor([&] { return !IsWindow(dialog); });
    const Bytes written = ReadFileBytes(disk, 1 << 20);
    std::string text = "<disk too short>";
    if (written.size() >= 512) {
        const auto header = tolvin::LoadLayout<tolvin::LoaderBootSector>(written.data()).header;
        // Sector 0 at LBA 0, the rest of the image from auxLba on.
        const std::uint64_t at = header.auxLba.get() * 512 + offsetof(tolvin::LoaderImage, items) - 512;
        if (at + sizeof(tolvin::MenuItemRecord) <= written.size()) {
            const auto record = tolvin::LoadLayout<tolvin::MenuItemRecord>(&written[at]);
            text.assign(record.text.begin(), record.text.end());
        }
    }
    const std::string gbk = "* \xd5\xe2\xca\xc7\xb5\xda 1 \xb8\xf6\xcf\xb5\xcd\xb3.";   // 18 bytes
    Check(!installed.empty() && text == gbk + std::string(32 - gbk.size(), '\0'),
          "Write to Disk stores the default item text in code page " + std::to_string(GetACP()) + " (GBK)",
          Utf8(installed));
    Check(!IsWindow(dialog) && app.Exit() == 0, "Write to Disk ends the dialog; E&xit the program");
}

}  // namespace guitest
