#include "graphics/bmp_reader.h"
#include "graphics/graphics_backend.h"

namespace tolvin {

std::unique_ptr<Canvas> CreateSurface(int width, int height) { return std::make_unique<RasterCanvas>(width, height); }

std::unique_ptr<Canvas> LoadPictureFile(const std::string& path, Failure& failure) {
    return LoadBmpFile(path, failure);
}

}  // namespace tolvin
