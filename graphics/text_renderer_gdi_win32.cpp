// The canvas font on Windows: a GDI font drawn without smoothing. Texts and
// the face name are UTF-8, as everywhere in the core, and drawn as UTF-16,
// so that Chinese item texts and face names show whatever the ANSI code page.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "disk/wide_path_win32.h"
#include "graphics/gdi_canvas_win32.h"
#include "graphics/text_renderer.h"

namespace tolvin {

namespace {

class GdiTextRenderer final : public TextRenderer {
public:
    explicit GdiTextRenderer(HFONT font) : font_(font) {}
    ~GdiTextRenderer() override { DeleteObject(font_); }
    GdiTextRenderer(const GdiTextRenderer&) = delete;
    GdiTextRenderer& operator=(const GdiTextRenderer&) = delete;

    TextMask RenderLine(const std::string& text) const override {
        TextMask mask;
        const std::wstring wide = WideFromUtf8(text);
        // Measure with the font in a scratch context, then draw white on black.
        auto probe = GdiCanvas::Create(1, 1);
        if (!probe) return mask;
        HGDIOBJ old = SelectObject(probe->Dc(), font_);
        TEXTMETRICA metrics{};
        GetTextMetricsA(probe->Dc(), &metrics);
        SIZE extent{};
        GetTextExtentPoint32W(probe->Dc(), wide.data(), static_cast<int>(wide.size()), &extent);
        SelectObject(probe->Dc(), old);

        // Room for glyphs that reach past their advance (italic or wide overhangs).
        const int width = std::max<int>(1, extent.cx + metrics.tmMaxCharWidth);
        const int height = std::max<int>(1, metrics.tmHeight);
        auto surface = GdiCanvas::Create(width, height);
        if (!surface) return mask;
        old = SelectObject(surface->Dc(), font_);
        SetTextColor(surface->Dc(), RGB(255, 255, 255));
        SetBkMode(surface->Dc(), TRANSPARENT);
        TextOutW(surface->Dc(), 0, 0, wide.data(), static_cast<int>(wide.size()));
        GdiFlush();
        SelectObject(surface->Dc(), old);

        mask.width = width;
        mask.height = height;
        mask.lit.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (surface->GetPixel(x, y) != kBlack)
                    mask.lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = 1;
        return mask;
    }

private:
    HFONT font_;
};

}  // namespace

std::unique_ptr<TextRenderer> CreateUiFont(const std::string& face, int points, Failure& failure) {
    HWND desktop = GetDesktopWindow();
    HDC reference = GetDC(desktop);
    const int pixelsPerInch = reference ? GetDeviceCaps(reference, LOGPIXELSY) : 96;
    if (reference) ReleaseDC(desktop, reference);
    LOGFONTW logFont{};
    logFont.lfHeight = -MulDiv(points, pixelsPerInch, 72);
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // Smoothed edges would be shades outside the palette, lost at boot.
    logFont.lfQuality = NONANTIALIASED_QUALITY;
    logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::wstring wideFace = WideFromUtf8(face);
    std::wcsncpy(logFont.lfFaceName, wideFace.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&logFont);
    if (!font) {
        failure = Failure(kTextFontNotCreated, face);
        return nullptr;
    }
    return std::make_unique<GdiTextRenderer>(font);
}

}  // namespace tolvin
