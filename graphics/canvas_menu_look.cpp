#include "graphics/canvas_menu_look.h"

namespace tolvin {

bool CanvasMenuLook::ComposeDefaultLook(LoaderImage& image, const LoaderHeader& header) {
    if (!canvas_.surface || !canvas_.backgroundPicture) return false;
    if (!ApplyBackground(canvas_, image, header, *canvas_.backgroundPicture, reporter_)) return false;
    RenderAllItemTexts(canvas_, image, header);
    GrabAllRows(canvas_, image, header);
    return true;
}

void CanvasMenuLook::RenderItemText(LoaderImage& image, unsigned item, const std::string& text, std::uint8_t colour) {
    tolvin::RenderItemText(canvas_, image, item, text, colour);
}

}  // namespace tolvin
