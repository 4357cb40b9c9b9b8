// What the configuration needs from the menu's graphics without depending on
// them: drawing the default look into an image. The graphics layer provides
// it over the preview canvas (background picture, canvas font).
#pragma once

#include <cstdint>
#include <string>

#include "common/codepage.h"
#include "config/loader_image.h"

namespace tolvin {

class MenuLook {
public:
    virtual ~MenuLook() = default;
    // Takes the title, separator and footer rows from the current background
    // picture and renders every item 1 .. itemCount - 1 from its stored text
    // and colour into its cells. Returns false (reported) when the picture
    // cannot be used; the image keeps what it had then.
    virtual bool ComposeDefaultLook(LoaderImage& image, const LoaderHeader& header) = 0;
    // Stores text and colour in item i's record and renders the text into
    // the item's cells.
    virtual void RenderItemText(LoaderImage& image, unsigned item, const std::string& text, std::uint8_t colour) = 0;
    // The code page the item texts are stored in.
    virtual const Codepage& TextCodepage() const = 0;
};

}  // namespace tolvin
