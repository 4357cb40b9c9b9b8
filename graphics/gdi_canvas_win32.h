// A canvas on a GDI memory drawing context. Its bitmap is a 32-bit top-down
// DIB section, so pixels are read and written in memory (the same values that
// GetPixel and SetPixel would give) and no screen depth can change a colour.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "graphics/canvas.h"

namespace tolvin {

class GdiCanvas final : public Canvas {
public:
    // A black surface compatible with the screen; null when GDI cannot make it.
    static std::unique_ptr<GdiCanvas> Create(int width, int height);
    // A surface holding a copy of the bitmap's pixels; null on failure.
    static std::unique_ptr<GdiCanvas> FromBitmap(HBITMAP bitmap);
    ~GdiCanvas() override;
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    HDC Dc() const { return dc_; }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    Rgb GetPixel(int x, int y) const override;
    void SetPixel(int x, int y, Rgb colour) override;
    void FillRect(const Rect& area, Rgb colour) override;
    void CopyFrom(const Canvas& source, const Rect& from, int x, int y) override;

private:
    GdiCanvas() = default;

    int width_ = 0;
    int height_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;   // 0x00RRGGBB per pixel, rows from the top
};

}  // namespace tolvin
