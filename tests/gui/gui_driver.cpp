// Drives TOLVIN.exe through window messages, as a user would through the
// mouse: starts it with disk image files, reads the disk list and the
// buttons, answers the message boxes and looks at the image files afterwards.
// Runs under Wine in a prefix whose registry disk count is 0, so the only
// disks listed are the image files made here.
//
// usage: gui_driver TOLVIN.exe MBR.bin WORKDIR english|chinese SCREENSHOT.bmp DISK
// (DISK: a disk image without the loader for the configuration dialog)
// Prints one line per check and "N passed, N failed"; exits 1 on a failure
// and leaves the exit code in WORKDIR\exit-code.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "disk/sector_device.h"
#include "tests/gui/config_scenario.h"
#include "tests/gui/driver_support.h"
#include "win32/files.h"
#include "win32/resource_ids.h"
#include "win32/resources.h"
#include "win32/shell.h"

namespace {

using namespace guitest;

// --- disk images ---------------------------------------------------------

void PutEntry(Bytes& s, int slot, std::uint8_t boot, std::uint8_t type, std::uint32_t start, std::uint32_t count) {
    std::uint8_t* e = s.data() + 446 + slot * 16;
    e[0] = boot;
    e[4] = type;
    for (int i = 0; i < 4; ++i) e[8 + i] = static_cast<std::uint8_t>(start >> (8 * i));
    for (int i = 0; i < 4; ++i) e[12 + i] = static_cast<std::uint8_t>(count >> (8 * i));
}

Bytes GoodSector0() {
    Bytes s(512);
    for (int i = 0; i < 440; ++i) s[i] = static_cast<std::uint8_t>(0xC0 + i);   // someone's boot code
    s[440] = 0x78, s[441] = 0x56, s[442] = 0x34, s[443] = 0x12;                  // disk signature
    PutEntry(s, 0, 0x80, 0x07, 2048, 1024);
    PutEntry(s, 1, 0x00, 0x83, 63, 900);
    s[510] = 0x55, s[511] = 0xAA;
    return s;
}

// A name that no ANSI code page holds whole: a-umlaut is no GBK, the Chinese character no Western one.
constexpr char kUnicodeImage[] = "disk \xc3\xa4 1 \xe7\xa3\x81.img";
constexpr wchar_t kUnicodeLine[] = L"File: disk \x00e4 1 \x78c1.img (2.0 MB)";

struct Image {
    std::string name;
    Bytes sector0;
    std::uint32_t sectors;
    bool usable;   // whether the buttons are to be enabled on it
};

std::vector<Image> Images() {
    Bytes boot01 = GoodSector0();
    PutEntry(boot01, 3, 0x01, 0x0C, 4096, 100);
    Bytes fsOnly(512);   // a FAT boot sector written straight to the disk: no start LBA anywhere
    const std::uint8_t bpb[] = {0xEB, 0x3C, 0x90, 'M', 'S', 'D', 'O', 'S', '5', '.', '0', 0x00, 0x02, 0x04, 0x01, 0x00,
                                0x02, 0x00, 0x02, 0x00, 0x08, 0xF8, 0x02, 0x00, 0x20, 0x00, 0x40, 0x00};
    std::copy(std::begin(bpb), std::end(bpb), fsOnly.begin());
    fsOnly[510] = 0x55, fsOnly[511] = 0xAA;
    return {{"good.img", GoodSector0(), 4096, true},
            {"blank.img", Bytes(512), 2048, false},
            {"boot01.img", boot01, 2048, false},
            {"fsonly.img", fsOnly, 2048, false},
            {kUnicodeImage, GoodSector0(), 4096, true}};
}


void WriteImage(const std::string& path, const Image& image) {
    Bytes all(static_cast<std::size_t>(image.sectors) * 512);
    std::copy(image.sector0.begin(), image.sector0.end(), all.begin());
    WriteFileW(path, all);
}


// --- the program under test ------------------------------------------------



struct EdgeCount {
    int buttons = 0, withEdge = 0;
};

BOOL CALLBACK CountButtonEdges(HWND child, LPARAM data) {
    auto& count = *reinterpret_cast<EdgeCount*>(data);
    wchar_t className[32] = {};
    GetClassNameW(child, className, std::size(className));
    if (lstrcmpiW(className, L"Button") == 0) {
        ++count.buttons;
        if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_STATICEDGE) ++count.withEdge;
    }
    return TRUE;
}

// Whether a visual theme is active, as the program asks it.
bool ThemeActive() {
    HMODULE library = LoadLibraryA("UXTHEME.DLL");
    if (!library) return false;
    const auto isThemeActive =
        reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(library, "IsThemeActive")));
    const bool active = isThemeActive && isThemeActive() == 1;
    FreeLibrary(library);
    return active;
}


// --- the scenarios ---------------------------------------------------------

// The main window with its disk list dropped down, so that the picture shows every line.
void ScreenshotWithListOpen(const Configurator& app, const std::string& shot) {
    SendMessageW(app.item(IDC_MAIN_DISKS), CB_SHOWDROPDOWN, TRUE, 0);
    Sleep(300);
    Screenshot(shot);
    SendMessageW(app.item(IDC_MAIN_DISKS), CB_SHOWDROPDOWN, FALSE, 0);
}

// The string table block that holds id in one language: 16 counted UTF-16 strings.
std::wstring StringResource(HMODULE module, int id, LANGID language) {
    HRSRC block = FindResourceExW(module, MAKEINTRESOURCEW(6) /* RT_STRING */, MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!block) return L"<no block>";
    const auto* text = static_cast<const WCHAR*>(LockResource(LoadResource(module, block)));
    for (int i = 0; i < id % 16; ++i) text += 1 + *text;
    return std::wstring(text + 1, *text);
}

// Every row of the text table is in both string tables of the program, lists
// with the NULs between their items; and LoadStringA gives the program's
// interface language in its ANSI code page.
void StringTablesMatchTheTextRows(const std::string& exe, Language language) {
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        Check(false, "the program's resources can be read");
        return;
    }
    std::string wrong;
    const auto compare = [&](const tolvin::TextRow& row, std::string_view text, LANGID id, const char* name) {
        if (StringResource(module, row.id, id) == Wide(std::string(text))) return;
        char entry[32];
        std::snprintf(entry, sizeof entry, " %d/%s", row.id, name);
        wrong += entry;
    };
    for (const tolvin::TextRow& row : tolvin::TextRows()) {
        compare(row, row.english, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "1033");
        compare(row, row.chinese, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), "2052");
    }
    Check(wrong.empty(), "the string tables hold every text row in both languages", wrong);

    char ansi[256] = {};
    LoadStringA(module, tolvin::kTextCannotOpenDisk, ansi, sizeof ansi);
    wchar_t back[256] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, back, 256);
    Check(back == Expected(tolvin::kTextCannotOpenDisk, language),
          "LoadStringA gives the interface language in the ANSI code page " + std::to_string(GetACP()), Utf8(back));

    // The program's own list filler over its string table, in a combo box made here.
    tolvin::win32::TheProcess().instance = module;
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100, parent,
                                 reinterpret_cast<HMENU>(2040), nullptr, nullptr);
    const std::vector<std::string> colours = tolvin::TextList(tolvin::kTextColourList, language);
    for (const unsigned max : {8u, 0u}) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        tolvin::win32::FillComboFromStringList(tolvin::kTextColourList, parent, 2040, max);
        std::vector<std::wstring> items;
        for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
            wchar_t item[128] = {};
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            items.push_back(item);
        }
        std::vector<std::wstring> expected;
        for (std::size_t i = 0; i < (max ? max : colours.size()); ++i) expected.push_back(Wide(colours[i]));
        Check(parent && combo && items == expected,
              "FillComboFromStringList of the colours with a maximum of " + std::to_string(max),
              items.empty() ? "" : Utf8(items.front()) + " .. " + Utf8(items.back()));
    }
    DestroyWindow(parent);
    tolvin::win32::TheProcess().instance = nullptr;
    FreeLibrary(module);
}

void ImagesListedCheckedAndRebuilt(const std::string& exe, const Bytes& mbr, const std::string& dir,
                                   const std::string& shot) {
    const std::vector<Image> images = Images();
    std::vector<std::string> args;
    for (const Image& image : images) {
        WriteImage(dir + "\\" + image.name, image);
        args.push_back(dir + "\\" + image.name);
        if (args.size() == 2) args.push_back(dir + "\\missing.img");   // cannot be opened: no line, keeps its number
    }
    Configurator app(exe, args);
    Check(app.main() != nullptr, "the main window opens with the title", Utf8(kTitle));
    if (!app.main()) return;
    HWND unopened = app.WaitForBox(L"");
    const std::wstring said = unopened ? Configurator::BoxText(unopened) : L"";
    const std::wstring named = Expected(tolvin::kTextImagesNotOpened, Language::English) + L"\n" +
                               Wide(dir + "\\missing.img") + L": ";
    Check(said.rfind(named, 0) == 0 && said.size() > named.size() && said.find(L'\n', named.size()) == std::wstring::npos,
          "one box at start-up names the image file that cannot be opened and why", Utf8(said));
    if (unopened) app.Answer(unopened, IDOK);
    Check(!app.AnyBox(), "no other message box at start-up");

    const std::vector<std::wstring> expectedLines = {L"File: good.img (2.0 MB)", L"File: blank.img (1.0 MB)",
                                                     L"File: boot01.img (1.0 MB)", L"File: fsonly.img (1.0 MB)",
                                                     kUnicodeLine};
    const auto lines = app.Lines();
    std::string shown;
    for (const auto& l : lines) shown += Utf8(l) + " | ";
    Check(lines == expectedLines, "image files listed in command-line order, any name as it is, the unopenable one left out",
          shown);
    Check(app.ItemData(0) == 100 && app.ItemData(1) == 101 && app.ItemData(2) == 103 && app.ItemData(3) == 104 &&
              app.ItemData(4) == 105,
          "item data 100, 101, 103, 104, 105 (by position on the command line)");
    Check(app.Selected() == 0, "the first line is selected after start-up");
    EdgeCount edges;
    EnumChildWindows(app.main(), CountButtonEdges, reinterpret_cast<LPARAM>(&edges));
    const bool themed = ThemeActive();
    Check(edges.buttons == 6 && edges.withEdge == (themed ? 0 : 6),
          std::string(themed ? "under a visual theme no button has" : "with the classic look every button has") +
              " a static edge, group boxes included");

    for (int i = static_cast<int>(images.size()) - 1; i >= 0; --i) {
        app.Pick(i);
        bool same = false;
        const bool enabled = app.ButtonsEnabled(same);
        Check(same && enabled == images[static_cast<std::size_t>(i)].usable && !app.AnyBox(),
              images[static_cast<std::size_t>(i)].name + ": both buttons " +
                  (images[static_cast<std::size_t>(i)].usable ? "enabled" : "disabled"));
    }
    ScreenshotWithListOpen(app, shot);

    const std::string good = dir + "\\good.img";
    const Bytes before = ReadFileBytes(good, 4096 * 512);
    app.Press(IDB_MAIN_REBUILD);
    HWND question = app.WaitForBox(L"*_*");
    Check(question && Configurator::BoxText(question) == Expected(tolvin::kTextRebuildQuestion, Language::English),
          "Rebuild MBR asks first (caption *_*)");
    if (question) app.Answer(question, IDCANCEL);
    Check(ReadFileBytes(good, 4096 * 512) == before && !app.AnyBox(), "Cancel writes nothing");

    app.Press(IDB_MAIN_REBUILD);
    question = app.WaitForBox(L"*_*");
    if (question) app.Answer(question, IDOK);
    HWND success = app.WaitForBox(L"^_^");
    Check(success && Configurator::BoxText(success) == Expected(tolvin::kTextMbrRebuilt, Language::English),
          "OK rebuilds and says so (caption ^_^)");
    if (success) app.Answer(success, IDOK);
    const Bytes after = ReadFileBytes(good, 4096 * 512);
    const bool sameSize = after.size() == before.size();
    Check(sameSize && std::equal(mbr.begin(), mbr.begin() + 440, after.begin()),
          "bytes 0..439 are those of resource 902");
    Check(sameSize && std::equal(before.begin() + 440, before.end(), after.begin() + 440),
          "disk signature, table, boot signature and the other sectors kept");

    app.Pick(3);
    app.Press(IDB_MAIN_REFRESH);
    WaitFor([&] { return app.Selected() == 0; });
    bool same = false;
    Check(app.Lines() == expectedLines && app.Selected() == 0 && app.ButtonsEnabled(same) && same && !app.AnyBox(),
          "the image files stay across Refresh; the first line is selected and checked again; the same unopenable "
          "file is not said twice");

    // A disk arriving rebuilds the list while the main window is active; other device news do not.
    app.Pick(3);
    SendMessageTimeoutW(app.main(), WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0, SMTO_ABORTIFHUNG, 30000,
                        nullptr);
    Check(app.Selected() == 3, "other device news leave the list alone");
    SendMessageTimeoutW(app.main(), WM_DEVICECHANGE, 0x8000 /* DBT_DEVICEARRIVAL */, 0, SMTO_ABORTIFHUNG, 30000,
                        nullptr);
    Check(app.Selected() == 0 && app.ButtonsEnabled(same) && same, "a device arrival rebuilds the list");
    Check(app.Exit() == 0, "E&xit ends the program with code 0");
}

void EmptyListReportsTheOpenFailure(const std::string& exe, Language language) {
    Configurator app(exe, {});
    Check(app.main() != nullptr, "with no disk at all the main window still opens");
    if (!app.main()) return;
    HWND box = app.WaitForBox(L"");
    const std::wstring text = box ? Configurator::BoxText(box) : L"";
    Check(box && text.rfind(Expected(tolvin::kTextCannotOpenDisk, language), 0) == 0,
          "an empty list shows the open failure", Utf8(text));
    if (box) app.Answer(box, IDOK);
    bool same = false;
    Check(app.Lines().empty() && !app.ButtonsEnabled(same) && same, "the list is empty and both buttons disabled");
    Check(app.Exit() == 0, "E&xit ends the program with code 0");
}

void ChineseTexts(const std::string& exe, const std::string& dir, const std::string& shot) {
    const Image good = Images()[0];
    WriteImage(dir + "\\" + kUnicodeImage, good);
    WriteImage(dir + "\\good.img", good);
    const std::string ragged = dir + "\\ragged.img";   // no whole number of sectors: not listed
    std::ofstream(ragged, std::ios::binary) << std::string(1000, '\0');
    Configurator app(exe, {dir + "\\" + kUnicodeImage, dir + "\\good.img", ragged});
    Check(app.main() != nullptr, "the main window opens with the title", Utf8(kTitle));
    if (!app.main()) return;
    HWND unopened = app.WaitForBox(L"");
    const std::wstring said = unopened ? Configurator::BoxText(unopened) : L"";
    const Language chinese = Language::SimplifiedChinese;
    Check(said == Expected(tolvin::kTextImagesNotOpened, chinese) + L"\n" + Wide(ragged) + L": " +
                      Wide(tolvin::FailureText(tolvin::ImageSizeProblem(1000, 512), chinese)),
          "the image that cannot be opened is named with its reason in Chinese", Utf8(said));
    if (unopened) {
        SendMessageW(unopened, WM_NULL, 0, 0);
        Sleep(300);   // the box painted before the picture is taken
        Screenshot(dir + "\\unopened-image.bmp");
    }
    if (unopened) app.Answer(unopened, IDOK);
    const auto texts = ChildTexts(app.main());
    Check(Contains(texts, L"说明") && Contains(texts, L"目标磁盘") && Contains(texts, L"重建 MBR(&M)"),
          "the Chinese dialog is shown");
    Check(app.Lines() == std::vector<std::wstring>{kUnicodeLine, L"File: good.img (2.0 MB)"} && app.Selected() == 0,
          "the image files are listed, a name outside code page 936 as it is; the first is selected",
          app.Lines().empty() ? "" : Utf8(app.Lines()[0]));
    bool same = false;
    Check(app.ButtonsEnabled(same) && same, "both buttons enabled over a good table");
    ScreenshotWithListOpen(app, shot);
    app.Press(IDB_MAIN_REBUILD);
    HWND question = app.WaitForBox(L"*_*");
    Check(question && Configurator::BoxText(question) ==
                          Expected(tolvin::kTextRebuildQuestion, Language::SimplifiedChinese),
          "the question comes in Chinese");
    if (question) app.Answer(question, IDCANCEL);
    Check(app.Exit() == 0, "E&xit ends the program with code 0");
}


using AskFileName = bool (*)(const char*, const char*, char*, std::uint32_t);

struct FileQuestion {
    AskFileName ask;
    char path[256];
    bool result = false;
};

DWORD WINAPI AskFileQuestion(void* question) {
    auto& q = *static_cast<FileQuestion*>(question);
    q.result = q.ask("Binary Files (*.BIN)\0*.bin\0", "BIN", q.path, sizeof q.path);
    return 0;
}

// Runs a file dialog of the program on another thread (a Win32 one: the
// toolchain's win32 thread model has no std::thread) and answers it as a user
// would: types name (or cancels when it is empty) and confirms a replacement.
// Returns what the dialog operation returned.
bool AnswerFileDialog(AskFileName ask, const std::string& name, std::string& chosen) {
    FileQuestion question{ask, {}};
    HANDLE asking = CreateThread(nullptr, 0, AskFileQuestion, &question, 0, nullptr);
    Check(asking != nullptr, "the file dialog's thread starts");
    if (!asking) return false;
    const DWORD self = GetCurrentProcessId();
    HWND dialog = nullptr;
    WaitFor([&] { return (dialog = FindDialog(self, [](HWND w) { return IsWindowVisible(w) != 0; })); });
    if (dialog && name.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    } else if (dialog) {
        HWND edit = nullptr;
        EnumChildWindows(dialog, FindEdit, reinterpret_cast<LPARAM>(&edit));
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        // A name that exists is confirmed in a second box, over the first.
        HWND confirm = nullptr;
        WaitFor([&] {
            confirm = FindDialog(self, [&](HWND w) { return w != dialog && IsWindowVisible(w) != 0; });
            return confirm != nullptr || !IsWindow(dialog) || !IsWindowVisible(dialog);
        });
        if (confirm) PostMessageW(confirm, WM_COMMAND, IDYES, 0);
    }
    WaitForSingleObject(asking, INFINITE);
    CloseHandle(asking);
    chosen = question.path;
    return question.result;
}

// The save dialog leaves an existing file alone until the new one is written;
// the open dialog answers only for a file that exists.
void FileDialogs(const std::string& dir) {
    const std::string old = dir + "\\old.bin";
    std::ofstream(old, std::ios::binary) << "old contents";
    std::string chosen;
    const bool saved = AnswerFileDialog(tolvin::win32::AskSaveFileName, old, chosen);
    Check(saved && lstrcmpiA(chosen.c_str(), old.c_str()) == 0 && ReadFileBytes(old, 64).size() == 12,
          "saving over a file: the name is chosen and the old file is still there", chosen);
    const char fresh[] = "new";
    Check(tolvin::win32::WriteWholeFile(chosen.c_str(), fresh, 3) && ReadFileBytes(old, 64).size() == 3,
          "then the new contents replace it");
    Check(!AnswerFileDialog(tolvin::win32::AskSaveFileName, "", chosen), "a cancelled save chooses nothing");
    Check(AnswerFileDialog(tolvin::win32::AskOpenFileName, old, chosen), "opening a file that exists");
    Check(!AnswerFileDialog(tolvin::win32::AskOpenFileName, dir + "\\none.bin", chosen),
          "opening a name that does not exist gives nothing");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: gui_driver TOLVIN.exe MBR.bin WORKDIR english|chinese SCREENSHOT.bmp DISK\n");
        return 2;
    }
    const std::string exe = argv[1], dir = argv[3], language = argv[4], shot = argv[5], disk = argv[6];
    const Bytes mbr = ReadFileBytes(argv[2], 512);
    if (mbr.size() != 512) {
        std::fprintf(stderr, "gui_driver: cannot read the MBR program %s\n", argv[2]);
        return 2;
    }
    CreateDirectoryA(dir.c_str(), nullptr);
    StringTablesMatchTheTextRows(exe, language == "chinese" ? Language::SimplifiedChinese : Language::English);
    if (language == "chinese") {
        ChineseTexts(exe, dir, shot);
        ForeignSectorsAsked(exe, dir, disk, Language::SimplifiedChinese);
        ChineseConfigDialogs(exe, disk, dir + "\\dialog");
        EmptyListReportsTheOpenFailure(exe, Language::SimplifiedChinese);
    } else {
        ImagesListedCheckedAndRebuilt(exe, mbr, dir, shot);
        FileDialogs(dir);
        AnotherDisksPartition(exe, dir, disk);
        ForeignSectorsAsked(exe, dir, disk, Language::English);
        ConfigDialogScenario(exe, dir, disk, dir + "\\dialog");
        EmptyListReportsTheOpenFailure(exe, Language::English);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    const int code = failed == 0 && passed > 0 ? 0 : 1;
    // Started inside a virtual desktop, the driver's exit code does not reach
    // the shell: it is left in the work folder as well.
    std::ofstream(dir + "\\exit-code") << code << "\n";
    return code;
}
