#include "graphics/text_renderer.h"

#include <algorithm>

namespace tolvin {

void DrawTextLine(Canvas& canvas, const TextRenderer& font, const std::string& text, const Rect& area, Rgb colour) {
    const TextMask mask = font.RenderLine(text);
    const int top = area.top + (area.height - mask.height) / 2;
    const Rect clip = ClipRect(area, canvas.Width(), canvas.Height());
    for (int y = std::max(clip.top, top); y < std::min(clip.top + clip.height, top + mask.height); ++y)
        for (int x = clip.left; x < std::min(clip.left + clip.width, area.left + mask.width); ++x)
            if (mask.At(x - area.left, y - top)) canvas.SetPixel(x, y, colour);
}

int PointsToPixels(int points, int pixelsPerInch) {
    const long long product = static_cast<long long>(points) * pixelsPerInch;
    const long long rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    return static_cast<int>(rounded);
}

}  // namespace tolvin
