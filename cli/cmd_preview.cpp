// tolvin preview FILE|DISK OUT.png: draws the menu of the loader installed on
// a disk (or saved in a file) as the configuration dialog's preview shows it,
// with the highlight sample over the row the boot menu starts on.
#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "cli/terminal_text.h"
#include "cli/image_source.h"
#include "common/utf8_path.h"
#include "config/installed_image.h"
#include "disk/file_identity.h"
#include "graphics/png_writer.h"
#include "graphics/preview_canvas.h"

namespace tolvin::cli {

namespace {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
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

    TerminalReporter reporter(false);
    PreviewCanvas canvas;
    if (!CreatePreviewCanvas(canvas, Language::English, reporter)) return kExitFailure;
    ComposeMenu(canvas, image, header);
    const unsigned selected = MenuStartRow(header);
    DrawHighlightSample(canvas, image, header, selected);
    RasterCanvas shown(kPreviewWidth, kPreviewHeight);
    PaintPreview(canvas, selected, shown);
    DestroyPreviewCanvas(canvas);

    if (!WriteFile(out, EncodePng(shown, {0, 0, kPreviewWidth, kPreviewHeight}))) {
        PrintError("cannot write " + out + ": " + std::strerror(errno));
        return kExitFailure;
    }
    PrintLine(Format("%s: menu of %u rows, item %u selected", out.c_str(), MenuItemCount(header), selected));
    return kExitOk;
}

const CommandRegistration kPreview{{"preview", "FILE|DISK OUT.png", 2, 2, {kSectorSizeOption},
                                    "draw the installed menu as the configurator previews it, as a PNG",
                                    &RunPreview}};

}  // namespace

}  // namespace tolvin::cli
