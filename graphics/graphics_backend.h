// The platform's drawing surfaces and picture loading: GDI on Windows, the
// portable raster and BMP reader elsewhere.
#pragma once

#include <memory>
#include <string>

#include "app/texts.h"
#include "graphics/canvas.h"

namespace tolvin {

// A black width x height surface to draw on (a GDI memory surface on
// Windows). Null when the system cannot make one.
std::unique_ptr<Canvas> CreateSurface(int width, int height);

// Loads a bitmap file (LoadImageA on Windows, the BMP reader elsewhere).
// Null when it cannot be loaded; failure then says why, naming the file.
std::unique_ptr<Canvas> LoadPictureFile(const std::string& path, Failure& failure);

}  // namespace tolvin
