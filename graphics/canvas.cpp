#include "graphics/canvas.h"

#include <algorithm>

namespace tolvin {

Rect ClipRect(const Rect& area, int width, int height) {
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.left + std::max(area.width, 0), width);
    const int bottom = std::min(area.top + std::max(area.height, 0), height);
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

void Canvas::FillRect(const Rect& area, Rgb colour) {
    const Rect r = ClipRect(area, Width(), Height());
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) SetPixel(x, y, colour);
}

void Canvas::CopyFrom(const Canvas& source, const Rect& from, int x, int y) {
    if (from.width <= 0 || from.height <= 0) return;
    // Read everything first, so that overlapping copies within one surface
    // see the pixels as they were.
    std::vector<Rgb> block(static_cast<std::size_t>(from.width) * static_cast<std::size_t>(from.height));
    std::size_t k = 0;
    for (int dy = 0; dy < from.height; ++dy)
        for (int dx = 0; dx < from.width; ++dx) block[k++] = source.GetPixel(from.left + dx, from.top + dy);
    k = 0;
    for (int dy = 0; dy < from.height; ++dy)
        for (int dx = 0; dx < from.width; ++dx) SetPixel(x + dx, y + dy, block[k++]);
}

RasterCanvas::RasterCanvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kBlack) {}

Rgb RasterCanvas::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

void RasterCanvas::SetPixel(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        colour & 0x00FFFFFF;
}

void RasterCanvas::FillRect(const Rect& area, Rgb colour) {
    const Rect r = ClipRect(area, width_, height_);
    for (int y = r.top; y < r.top + r.height; ++y) {
        auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
        std::fill(row + r.left, row + r.left + r.width, colour & 0x00FFFFFF);
    }
}

}  // namespace tolvin
