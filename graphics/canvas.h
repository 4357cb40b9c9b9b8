// A drawing surface of RGB pixels: the preview canvas, a loaded picture, a
// scratch area. The in-memory raster is portable; the Windows program draws
// on a GDI memory context. The glyph codec and the menu composition see only
// this interface, so they give the same result on either.
#pragma once

#include <vector>

#include "graphics/palette.h"

namespace tolvin {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The pixel at (x, y); black for a position outside the surface.
    virtual Rgb GetPixel(int x, int y) const = 0;
    // Sets one pixel; positions outside the surface are ignored.
    virtual void SetPixel(int x, int y, Rgb colour) = 0;

    // Fills the part of the rectangle that lies on the surface.
    virtual void FillRect(const Rect& area, Rgb colour);
    // Copies the source's rectangle to (x, y) of this surface. Source pixels
    // outside the source read as black; the source may be this surface.
    virtual void CopyFrom(const Canvas& source, const Rect& from, int x, int y);
};

// The part of area that lies on a width x height surface (possibly empty).
Rect ClipRect(const Rect& area, int width, int height);

// A portable in-memory surface, black when made.
class RasterCanvas final : public Canvas {
public:
    RasterCanvas(int width, int height);

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    Rgb GetPixel(int x, int y) const override;
    void SetPixel(int x, int y, Rgb colour) override;
    void FillRect(const Rect& area, Rgb colour) override;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;   // rows from the top
};

}  // namespace tolvin
