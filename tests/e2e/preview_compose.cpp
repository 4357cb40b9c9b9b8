// Lays out a loader image with the default menu for the preview cross-check:
// the shipped loader code and digit glyphs, the rows of default picture 101
// and the given item texts rendered into cells, exactly as the configurator
// composes them. The highlight is off and the countdown stopped unless a
// setting says otherwise.
//
//   tolvin_preview_compose DISK IMAGE_FILE [--picture N] [--set name=value ...] TEXT...
//
// --picture N       item N's cells come from a picture of off-table colours (a
//                   navy block, a yellow box, a smoothed white stroke), while its
//                   stored text stays what it was
// --set name=value   a header field by its name in the field table, set last
//
// The image is installed through the configurator's own install (which takes
// the disk's signature and partition table into sector 0) and saved whole to
// IMAGE_FILE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "config/field_table.h"
#include "config/image_install.h"
#include "disk/target_disk.h"
#include "tests/support/recording_reporter.h"
#include "tests/support/menu_image.h"

namespace {

using namespace tolvin;

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "tolvin_preview_compose: %s\n", text.c_str());
    std::exit(1);
}

std::uint64_t Number(const std::string& text) {
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end != 0) Fail("not a number: " + text);
    return value;
}

void SetHeaderField(LoaderHeader& header, const std::string& setting) {
    const auto eq = setting.find('=');
    const FieldInfo* field = FindField(HeaderFields(), setting.substr(0, eq));
    if (!field) Fail("unknown header field in " + setting);
    SetField(&header, *field, Number(setting.substr(eq + 1)));
}

// A 184 x 16 picture none of whose colours is in the table: a near-black
// field (which stays unlit, so a highlight shows behind it), a navy block, a
// yellow box and a white stroke with a grey edge.
RasterCanvas OffTablePicture() {
    RasterCanvas picture(184, 16);
    picture.FillRect({0, 0, 184, 16}, MakeRgb(12, 8, 10));
    picture.FillRect({0, 0, 64, 16}, MakeRgb(10, 0, 110));
    picture.FillRect({80, 3, 40, 10}, MakeRgb(250, 235, 30));
    for (int x = 128; x < 180; ++x) {
        picture.SetPixel(x, 2 + (x - 128) / 4, MakeRgb(250, 250, 250));
        picture.SetPixel(x, 3 + (x - 128) / 4, MakeRgb(150, 150, 150));
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    const auto usage = [] { Fail("usage: tolvin_preview_compose DISK IMAGE_FILE [--picture N] [--set name=value ...] TEXT..."); };
    if (argc < 4) usage();
    const std::string diskPath = argv[1];
    const std::string filePath = argv[2];
    unsigned pictureItem = 0;
    std::vector<std::string> settings;
    int at = 3;
    for (; at < argc; ++at) {
        const std::string arg = argv[at];
        if (arg == "--picture" && at + 1 < argc)
            pictureItem = static_cast<unsigned>(Number(argv[++at]));
        else if (arg == "--set" && at + 1 < argc)
            settings.push_back(argv[++at]);
        else
            break;
    }
    const std::vector<std::string> texts(argv + at, argv + argc);
    if (texts.empty() || texts.size() > kMaxOsEntries) usage();
    if (pictureItem > texts.size()) Fail("no item " + std::to_string(pictureItem) + " to draw a picture into");

    static LoaderImage image;
    PreviewCanvas canvas;
    if (!test::ComposeDefaultMenu(image, texts, canvas)) Fail("cannot compose the default menu");
    test::RecordingReporter reporter;
    if (pictureItem && !RenderItemPicture(canvas, image, pictureItem, OffTablePicture(), reporter))
        Fail("cannot draw the item picture");
    DestroyPreviewCanvas(canvas);
    LoaderHeader& h = image.sector0.header;
    h.highlightMode = kHighlightNone;
    h.autoBoot = 0;
    for (const std::string& setting : settings) SetHeaderField(h, setting);

    TargetDisk target;
    DiskIo io{target, reporter};
    io.systemTextSeparator = " ";
    if (!SelectTargetDisk(io, diskPath) || !InstallImage(io, image)) {
        for (const std::string& error : reporter.errors) std::fprintf(stderr, "tolvin_preview_compose: %s\n", error.c_str());
        Fail("cannot install the image on " + diskPath);
    }
    if (const Failure failure = SaveImageFile(filePath, image); failure.failed()) Fail(FailureText(failure));
    return 0;
}
