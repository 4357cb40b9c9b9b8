#include "graphics/gdi_canvas_win32.h"

namespace tolvin {

namespace {

// DIB pixels are blue, green, red, unused; colours keep red in the low byte.
std::uint32_t ToDib(Rgb c) { return (static_cast<std::uint32_t>(RedOf(c)) << 16) | (GreenOf(c) << 8) | BlueOf(c); }
Rgb FromDib(std::uint32_t p) {
    return MakeRgb(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
}

}  // namespace

std::unique_ptr<GdiCanvas> GdiCanvas::Create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<GdiCanvas> canvas(new GdiCanvas());
    HDC screen = GetDC(nullptr);
    canvas->dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!canvas->dc_) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas->bitmap_ = CreateDIBSection(canvas->dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!canvas->bitmap_ || !bits) return nullptr;
    canvas->oldBitmap_ = SelectObject(canvas->dc_, canvas->bitmap_);
    canvas->bits_ = static_cast<std::uint32_t*>(bits);
    canvas->width_ = width;
    canvas->height_ = height;
    SetBkMode(canvas->dc_, TRANSPARENT);
    SetBkColor(canvas->dc_, RGB(0, 0, 0));
    canvas->FillRect({0, 0, width, height}, kBlack);
    return canvas;
}

std::unique_ptr<GdiCanvas> GdiCanvas::FromBitmap(HBITMAP bitmap) {
    BITMAP about{};
    if (!bitmap || GetObjectA(bitmap, sizeof about, &about) == 0) return nullptr;
    auto canvas = Create(about.bmWidth, about.bmHeight < 0 ? -about.bmHeight : about.bmHeight);
    if (!canvas) return nullptr;
    HDC source = CreateCompatibleDC(canvas->dc_);
    if (!source) return nullptr;
    HGDIOBJ old = SelectObject(source, bitmap);
    const BOOL copied = BitBlt(canvas->dc_, 0, 0, canvas->width_, canvas->height_, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    GdiFlush();
    return copied ? std::move(canvas) : nullptr;
}

GdiCanvas::~GdiCanvas() {
    if (dc_ && oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

Rgb GdiCanvas::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
    return FromDib(bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)]);
}

void GdiCanvas::SetPixel(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = ToDib(colour);
}

void GdiCanvas::FillRect(const Rect& area, Rgb colour) {
    const Rect r = ClipRect(area, width_, height_);
    if (r.width == 0) return;
    HBRUSH brush = CreateSolidBrush(colour & 0x00FFFFFF);
    const RECT box{r.left, r.top, r.left + r.width, r.top + r.height};
    if (brush && ::FillRect(dc_, &box, brush)) {
        GdiFlush();
    } else {
        Canvas::FillRect(r, colour);
    }
    if (brush) DeleteObject(brush);
}

void GdiCanvas::CopyFrom(const Canvas& source, const Rect& from, int x, int y) {
    const auto* gdi = dynamic_cast<const GdiCanvas*>(&source);
    const Rect inside = ClipRect(from, source.Width(), source.Height());
    const bool whole = inside.left == from.left && inside.top == from.top && inside.width == from.width &&
                       inside.height == from.height;
    // BitBlt for surfaces of this kind; pixels beyond the source read as black either way.
    if (gdi && gdi != this && whole && from.width > 0 &&
        BitBlt(dc_, x, y, from.width, from.height, gdi->dc_, from.left, from.top, SRCCOPY)) {
        GdiFlush();
        return;
    }
    Canvas::CopyFrom(source, from, x, y);
}

}  // namespace tolvin
