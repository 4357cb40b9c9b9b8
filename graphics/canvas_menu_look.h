// The menu's default look drawn on the preview canvas: what the
// configuration store asks for when it builds a default configuration.
#pragma once

#include "app/reporter.h"
#include "config/menu_look.h"
#include "graphics/preview_canvas.h"

namespace tolvin {

class CanvasMenuLook final : public MenuLook {
public:
    CanvasMenuLook(PreviewCanvas& canvas, Reporter& reporter) : canvas_(canvas), reporter_(reporter) {}

    // The rows from the canvas's background picture, every item's stored
    // text rendered in green, and all rows grabbed back into the image.
    bool ComposeDefaultLook(LoaderImage& image, const LoaderHeader& header) override;
    void RenderItemText(LoaderImage& image, unsigned item, const std::string& text, std::uint8_t colour) override;
    const Codepage& TextCodepage() const override { return *canvas_.codepage; }

private:
    PreviewCanvas& canvas_;
    Reporter& reporter_;
};

}  // namespace tolvin
