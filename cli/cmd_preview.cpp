// tolvin preview FILE|DISK OUT.png: draws the menu of the loader installed on
// a disk (or saved in a file) as the configuration dialog's preview shows it,
// with the highlight sample over the row the boot menu starts on.
#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>

#include "cli/command.h"
#include "cli/disk_session.h"
#include "cli/image_source.h"
#include "config/installed_image.h"
#include "graphics/png_writer.h"
#include "graphics/preview_canvas.h"

namespace tolvin::cli {

namespace {

constexpr const char* kUsage = "usage: tolvin preview FILE|DISK OUT.png";

// Copies the menu's rows and item records of an installed image (of any
// readable layout) into a fresh image; parts past what was read stay zero.
LoaderImage MenuRecordsOf(const InstalledImage& installed, const LoaderHeader& header) {
    LoaderImage image{};
    image.sector0.header = header;
    const std::vector<std::uint8_t>& bytes = installed.bytes;
    auto copy = [&](std::size_t from, std::uint8_t* to, std::size_t length) {
        if (from >= bytes.size()) return;
        std::memcpy(to, bytes.data() + from, std::min(length, bytes.size() - from));
    };
    const ImageLayout& layout = *installed.layout;
    copy(layout.titleRowOffset, reinterpret_cast<std::uint8_t*>(&image.title), sizeof(GlyphRow));
    copy(layout.titleRowOffset + sizeof(GlyphRow), reinterpret_cast<std::uint8_t*>(&image.separator), sizeof(GlyphRow));
    copy(layout.titleRowOffset + 2 * sizeof(GlyphRow), reinterpret_cast<std::uint8_t*>(&image.footer), sizeof(GlyphRow));
    for (std::size_t i = 0; i < kMaxOsEntries; ++i)
        copy(layout.firstItemOffset + i * sizeof(MenuItemRecord), reinterpret_cast<std::uint8_t*>(&image.items[i]),
             sizeof(MenuItemRecord));
    return image;
}

// The row the boot menu starts on, when it is an OS item; else item 1.
unsigned StartRow(const LoaderHeader& header) {
    const unsigned row = header.defaultEntry == kDefaultEntryLastSelected ? header.lastSelected : header.defaultEntry;
    return row >= 1 && row < MenuItemCount(header) ? row : 1;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

int RunPreview(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        PrintError(kUsage);
        return kExitUsage;
    }
    const std::string& path = args[0];
    const std::string& out = args[1];
    DiskGeometry geometry;
    InstalledImage installed;
    if (!ReadImageAt(path, installed, geometry)) return kExitFailure;
    if (installed.version == 0) {
        PrintError(path + " has no loader installed");
        return kExitFailure;
    }
    if (!installed.layout || !installed.dataProblem.empty()) {
        PrintError("cannot read the menu of " + path + ": " +
                   (installed.dataProblem.empty() ? std::string("unknown layout") : installed.dataProblem));
        return kExitFailure;
    }
    const LoaderHeader header = HeaderOf(installed.bytes.data(), *installed.layout);
    const LoaderImage image = MenuRecordsOf(installed, header);

    TerminalReporter reporter(false);
    PreviewCanvas canvas;
    if (!CreatePreviewCanvas(canvas, Language::English, reporter)) return kExitFailure;
    ComposeMenu(canvas, image, header);
    const unsigned selected = StartRow(header);
    DrawHighlightSample(canvas, image, header, selected);
    RasterCanvas shown(kPreviewWidth, kPreviewHeight);
    PaintPreview(canvas, selected, shown);
    DestroyPreviewCanvas(canvas);

    if (!WriteFile(out, EncodePng(shown, {0, 0, kPreviewWidth, kPreviewHeight}))) {
        PrintError("cannot write " + out + ": " + std::strerror(errno));
        return kExitFailure;
    }
    std::printf("%s: menu of %u rows, item %u selected\n", out.c_str(), MenuItemCount(header), selected);
    return kExitOk;
}

const CommandRegistration kPreview{{"preview", "preview FILE|DISK OUT.png",
                                    "draw the installed menu as the configurator previews it, as a PNG",
                                    &RunPreview}};

}  // namespace

}  // namespace tolvin::cli
