// tolvin preview FILE|DISK OUT.png: draws the boot menu of the loader installed
// on a disk (or saved in a file) as the BIOS will show it when it starts: the
// stored glyph cells and colours, the selected row highlighted and the
// countdown's first digits, from the image alone.
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "cli/image_source.h"
#include "cli/terminal_text.h"
#include "config/installed_image.h"
#include "disk/file_bytes.h"
#include "disk/file_identity.h"
#include "graphics/boot_screen.h"
#include "graphics/glyph_codec.h"
#include "graphics/png_writer.h"
#include "graphics/preview_canvas.h"

namespace tolvin::cli {

namespace {

// The picture shows the screen around the menu with the menu's corner cell at
// (24, 24), where the dialog's preview puts it: three columns to its left and
// one and a half rows above it.
constexpr int kColumnsLeft = kPreviewMenuOffset / kCellWidth;
constexpr int kRowsAbove = (kPreviewMenuOffset + kCellHeight - 1) / kCellHeight;
constexpr int kFirstRowTop = kPreviewMenuOffset - kRowsAbove * kCellHeight;

std::string Summary(const std::string& out, const LoaderHeader& header, const BootScreen& screen) {
    if (!screen.menuShown) return out + ": the menu is hidden at boot (hideMenu); the screen stays blank";
    std::string line = Format("%s: menu of %u rows, row %u selected", out.c_str(), MenuItemCount(header),
                              screen.selectedRow);
    line += screen.countingDown ? Format(", countdown from %u s", screen.countdown) : ", no countdown";
    return line;
}

int RunPreview(const CommandLine& line) {
    const std::string& path = line.operands[0];
    const std::string& out = line.operands[1];
    if (const Failure same = CheckOutputIsNotDisk(out, path); same.failed()) {
        PrintError(FailureText(same));
        return kExitFailure;
    }
    static LoaderImage image;
    if (!ReadMenuAt(path, line.SectorSize(), image)) return kExitFailure;
    const LoaderHeader& header = image.sector0.header;

    const BootScreen screen = ShowBootMenu(image);
    RasterCanvas shown(kPreviewWidth, kPreviewHeight);
    DrawBootScreen(screen, header.menuX - kColumnsLeft, header.menuY - kRowsAbove, shown,
                   {0, kFirstRowTop, kPreviewWidth, kPreviewHeight - kFirstRowTop});

    // An existing picture stays whole until the new one is written.
    const std::vector<std::uint8_t> png = EncodePng(shown, {0, 0, kPreviewWidth, kPreviewHeight});
    std::string systemText;
    if (!ReplaceFileBytes(out, png.data(), png.size(), systemText)) {
        PrintError(FailureText(Failure(kTextCannotWriteFile, out, systemText)));
        return kExitFailure;
    }
    PrintLine(Summary(out, header, screen));
    return kExitOk;
}

const CommandRegistration kPreview{{"preview", "FILE|DISK OUT.png", 2, 2, {kSectorSizeOption},
                                    "draw the installed menu as the boot screen shows it when it starts (the stored cells, the "
                                    "highlighted row, the countdown), as a PNG",
                                    &RunPreview}};

}  // namespace

}  // namespace tolvin::cli
