// A loader image with the default menu composed into it (the background's
// rows and green item texts), for tests that read, draw or boot a menu.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "config/loader_image.h"
#include "graphics/preview_canvas.h"
#include "tests/support/recording_reporter.h"

namespace tolvin::test {

// Lays out a fresh image with the shipped code and settings and composes the
// default menu with the given item texts (itemCount = texts + 1). Returns
// false when the preview canvas cannot be made.
inline bool ComposeDefaultMenu(LoaderImage& image, const std::vector<std::string>& texts, PreviewCanvas& canvas) {
    LayOutShippedImage(image);
    LoaderHeader& h = image.sector0.header;
    h.itemCount = static_cast<std::uint8_t>(texts.size() + 1);
    image.sector0.mbrTail.bootSignature = {0x55, 0xAA};
    RecordingReporter reporter;
    if (!canvas.surface && !CreatePreviewCanvas(canvas, Language::English, reporter)) return false;
    if (!ApplyBackground(canvas, image, h, *canvas.backgroundPicture, reporter)) return false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        image.items[i].text.fill(0);
        std::memcpy(image.items[i].text.data(), texts[i].data(), std::min<std::size_t>(texts[i].size(), 32));
    }
    RenderAllItemTexts(canvas, image, h);
    GrabAllRows(canvas, image, h);
    ComposeMenu(canvas, image, h);
    return true;
}

}  // namespace tolvin::test
