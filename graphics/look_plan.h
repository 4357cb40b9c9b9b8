// Drawing what a configuration read from a file leaves to be drawn
// (config/json_config.h): the background from a default or a chosen picture,
// items from their texts or pictures.
#pragma once

#include "app/reporter.h"
#include "app/texts.h"
#include "config/json_config.h"
#include "graphics/preview_canvas.h"

namespace tolvin {

// Applies the plan to the image on the canvas, background first, then the
// items 1 .. itemCount - 1. A picture that is missing, a folder, unreadable,
// too large, no BMP or too small for its place fails with a text that names
// its configuration key (background.picture, entries[i].picture) and its
// path, and nothing of it is drawn. Parts given as cells stay as they are.
Failure DrawLookPlan(PreviewCanvas& canvas, LoaderImage& image, const MenuLookPlan& plan, Reporter& reporter);

}  // namespace tolvin
