// Lays out a loader image with the default menu for the preview cross-check:
// the shipped loader code and digit glyphs, the rows of default picture 101
// and the given item texts rendered into cells, exactly as the configurator
// composes them. The highlight is off and the countdown stopped, so that the
// boot screen shows the composed cells unchanged.
//
//   tolvin_preview_compose DISK IMAGE_FILE TEXT...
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 3 + static_cast<int>(kMaxOsEntries))
        Fail("usage: tolvin_preview_compose DISK IMAGE_FILE TEXT... (1 to 8 texts)");
    const std::string diskPath = argv[1];
    const std::string filePath = argv[2];
    const std::vector<std::string> texts(argv + 3, argv + argc);

    static LoaderImage image;
    PreviewCanvas canvas;
    if (!test::ComposeDefaultMenu(image, texts, canvas)) Fail("cannot compose the default menu");
    DestroyPreviewCanvas(canvas);
    LoaderHeader& h = image.sector0.header;
    h.highlightMode = kHighlightNone;
    h.autoBoot = 0;

    test::RecordingReporter reporter;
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
