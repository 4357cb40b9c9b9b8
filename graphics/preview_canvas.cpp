#include "graphics/preview_canvas.h"

#include <algorithm>
#include <cstring>

#include "graphics/default_pictures.h"
#include "graphics/glyph_codec.h"
#include "graphics/graphics_backend.h"

namespace tolvin {

namespace {

constexpr int kRowCellCount = static_cast<int>(kRowCells);
constexpr int kItemCellCount = static_cast<int>(kItemCells);
constexpr int kItemWidth = kItemCellCount * kCellWidth;   // 184
constexpr int kClearSquare = 300;                         // ComposeMenu clears (0, 0) to (299, 299)

int RowTop(unsigned row) { return static_cast<int>(row) * kCellHeight; }

// The glyph bytes of a row or record: 16 per cell, cell after cell.
template <typename Record>
std::uint8_t* GlyphBytes(Record& record) {
    return reinterpret_cast<std::uint8_t*>(record.glyphs.data());
}
template <typename Record>
const std::uint8_t* GlyphBytes(const Record& record) {
    return reinterpret_cast<const std::uint8_t*>(record.glyphs.data());
}

bool IsItemNumber(unsigned item) { return item >= 1 && item <= kMaxOsEntries; }

void Repaint(const PreviewCanvas& canvas) {
    if (canvas.repaint) canvas.repaint();
}

void WarnPictureSize(const PreviewCanvas& canvas, const Canvas& picture, Reporter& reporter) {
    reporter.Warning(FormatText(MessageText(kTextBitmapHint, canvas.language), picture.Width(), picture.Height()));
}

// Copies part of a picture onto the canvas in table colours, as its cells will hold them.
void CopyPicture(Canvas& surface, const Canvas& picture, const Rect& from, int x, int y) {
    surface.CopyFrom(picture, from, x, y);
    MapToPalette(surface, {x, y, from.width, from.height});
}

void GrabRow(const Canvas& surface, GlyphRow& row, int y) {
    GrabCells(surface, 0, y, GlyphBytes(row), row.colours.data(), kRowCellCount);
}

void GrabItem(const Canvas& surface, MenuItemRecord& record, unsigned item) {
    GrabCells(surface, kItemLeft, RowTop(item), GlyphBytes(record), record.colours.data(), kItemCellCount);
}

void DrawItem(Canvas& surface, const MenuItemRecord& record, unsigned item) {
    DrawCells(surface, GlyphBytes(record), record.colours.data(), kItemLeft, RowTop(item), kItemCellCount);
}

}  // namespace

bool CreatePreviewCanvas(PreviewCanvas& canvas, Language language, Reporter& reporter) {
    canvas.language = language;
    canvas.surface = CreateSurface(kPreviewCanvasWidth, kPreviewCanvasHeight);
    if (!canvas.surface) {
        reporter.Error(MessageText(kTextPreviewSurfaceFailed, language));
        return false;
    }
    canvas.surface->FillRect({0, 0, kPreviewCanvasWidth, kPreviewCanvasHeight}, kBlack);
    Failure failure;
    canvas.font = CreateUiFont(MessageText(kTextFontFace, language), kUiFontPoints, failure);
    if (!canvas.font) {
        reporter.Error(FormatText(MessageText(kTextMenuFontFailed, language), {FailureText(failure, language)}));
        return false;
    }
    const unsigned codepage = language == Language::SimplifiedChinese ? kCodepageChinese : kCodepageWestern;
    canvas.codepage = OpenCodepage(codepage);
    if (!canvas.codepage) {
        reporter.Error(FailureText(Failure(kTextCodepageUnknown, std::to_string(codepage)), language));
        return false;
    }
    canvas.backgroundPicture = LoadDefaultPicture(kDefaultPicture1, language, failure);
    if (!canvas.backgroundPicture) {
        reporter.Error(FailureText(failure, language));
        return false;
    }
    return true;
}

void DestroyPreviewCanvas(PreviewCanvas& canvas) {
    canvas.backgroundPicture.reset();
    canvas.font.reset();
    canvas.surface.reset();
    canvas.codepage.reset();
    canvas.repaint = nullptr;
}

int MenuHeight(const LoaderHeader& header) { return RowTop(MenuItemCount(header) + 2); }

void ComposeMenu(PreviewCanvas& canvas, const LoaderImage& image, const LoaderHeader& header) {
    Canvas& s = *canvas.surface;
    const unsigned n = MenuItemCount(header);
    s.FillRect({0, 0, kClearSquare, kClearSquare}, kBlack);
    DrawCells(s, GlyphBytes(image.title), image.title.colours.data(), 0, 0, kRowCellCount);
    const GlyphRow& sep = image.separator;
    for (unsigned r = 1; r <= n; ++r) {
        DrawCells(s, GlyphBytes(sep), &sep.colours[0], 0, RowTop(r), 1);
        if (r == n)
            DrawCells(s, GlyphBytes(sep) + kCellHeight, &sep.colours[1], kItemLeft, RowTop(r), kItemCellCount);
        else
            DrawItem(s, image.items[r - 1], r);
        DrawCells(s, GlyphBytes(sep) + kCellHeight * (kRowCellCount - 1), &sep.colours[kRowCellCount - 1], kRightBorderLeft,
                  RowTop(r), 1);
    }
    DrawCells(s, GlyphBytes(image.footer), image.footer.colours.data(), 0, RowTop(n + 1), kRowCellCount);
    Repaint(canvas);
}

bool ApplyBackground(PreviewCanvas& canvas, LoaderImage& image, const LoaderHeader& header, const Canvas& picture,
                     Reporter& reporter) {
    if (picture.Width() < kBackgroundMinWidth || picture.Height() < kBackgroundMinHeight) {
        WarnPictureSize(canvas, picture, reporter);
        return false;
    }
    Canvas& s = *canvas.surface;
    const unsigned n = MenuItemCount(header);
    const int band = kCellHeight;   // the picture's three bands: title, middle, footer
    CopyPicture(s, picture, {0, 0, kMenuWidth, band}, 0, 0);
    GrabRow(s, image.title, 0);
    for (unsigned r = 1; r <= n; ++r) {
        if (r < n) {
            CopyPicture(s, picture, {0, band, kCellWidth, band}, 0, RowTop(r));
            CopyPicture(s, picture, {kRightBorderLeft, band, kCellWidth, band}, kRightBorderLeft, RowTop(r));
        } else {
            CopyPicture(s, picture, {0, band, kMenuWidth, band}, 0, RowTop(r));
        }
    }
    GrabRow(s, image.separator, RowTop(n));
    CopyPicture(s, picture, {0, 2 * band, kMenuWidth, band}, 0, RowTop(n + 1));
    GrabRow(s, image.footer, RowTop(n + 1));
    return true;
}

bool RenderItemPicture(PreviewCanvas& canvas, LoaderImage& image, unsigned item, const Canvas& picture,
                       Reporter& reporter) {
    if (picture.Width() < kItemPictureMinSize || picture.Height() < kItemPictureMinSize) {
        WarnPictureSize(canvas, picture, reporter);
        return false;
    }
    if (!IsItemNumber(item)) return false;
    Canvas& s = *canvas.surface;
    // A picture narrower than the item leaves the rest of it black.
    s.FillRect({kItemLeft, RowTop(item), kItemWidth, kCellHeight}, kBlack);
    CopyPicture(s, picture, {0, 0, std::min(picture.Width(), kItemWidth), kCellHeight}, kItemLeft, RowTop(item));
    MenuItemRecord& record = image.items[item - 1];
    GrabItem(s, record, item);
    DrawItem(s, record, item);
    Repaint(canvas);
    return true;
}

bool RenderItemText(PreviewCanvas& canvas, LoaderImage& image, unsigned item, const std::string& text,
                    std::uint8_t colour) {
    if (!IsItemNumber(item)) return true;
    const std::string line = text.substr(0, text.find('\0'));
    const bool stored = StoreItemText(image.items[item - 1], line, *canvas.codepage);
    DrawItemText(canvas, image, item, line, colour);
    return stored;
}

void DrawItemText(PreviewCanvas& canvas, LoaderImage& image, unsigned item, const std::string& text,
                  std::uint8_t colour) {
    if (!IsItemNumber(item)) return;
    MenuItemRecord& record = image.items[item - 1];
    FillPattern(record.colours.data(), record.colours.size(), 0x01010101u * colour);
    Canvas& s = *canvas.surface;
    const Rect area{kItemLeft, RowTop(item), kItemWidth, kCellHeight};
    s.FillRect(area, kBlack);
    DrawTextLine(s, *canvas.font, text, {kItemLeft, RowTop(item), kItemTextRight - kItemLeft, kCellHeight},
                 PaletteColour(colour));
    GrabItem(s, record, item);
    DrawItem(s, record, item);
    Repaint(canvas);
}

namespace {

// The first count characters of a UTF-8 text: a Chinese character is one
// character of three bytes, never cut in two.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size(); ++end) {
        const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (starts && seen++ == count) break;
    }
    return text.substr(0, end);
}

}  // namespace

void RenderAllItemTexts(PreviewCanvas& canvas, LoaderImage& image, const LoaderHeader& header) {
    for (unsigned i = 1; i < MenuItemCount(header); ++i)
        DrawItemText(canvas, image, i, FirstCharacters(ItemTextOf(image.items[i - 1], *canvas.codepage), kItemCells),
                     kColourGreen);
}

void GrabAllRows(const PreviewCanvas& canvas, LoaderImage& image, const LoaderHeader& header) {
    const Canvas& s = *canvas.surface;
    const unsigned n = MenuItemCount(header);
    GrabRow(s, image.title, 0);
    GrabRow(s, image.footer, RowTop(n + 1));
    GrabRow(s, image.separator, RowTop(n));
    for (unsigned i = 1; i < n; ++i) GrabItem(s, image.items[i - 1], i);
}

void DrawHighlightSample(PreviewCanvas& canvas, const LoaderImage& image, const LoaderHeader& header,
                         unsigned selectedItem) {
    if (!IsItemNumber(selectedItem)) return;
    const MenuItemRecord& record = image.items[selectedItem - 1];
    const std::uint8_t first = record.colours[0];
    const Rgb bar = PaletteColour(static_cast<std::uint8_t>(HighlightBackgroundColour(header.highlightBackground)));
    const Rgb foreground = PaletteColour(header.highlightForeground);
    Rgb textColour = PaletteColour(first);
    Rgb barColour = kBlack;
    switch (header.highlightMode) {
        case kHighlightBackground: barColour = bar; break;
        case kHighlightForeground: textColour = foreground; break;
        case kHighlightBoth:
            textColour = foreground;
            barColour = bar;
            break;
        default: break;   // blinking is not shown; "none" and unknown modes change nothing
    }
    Canvas& s = *canvas.surface;
    s.FillRect(kHighlightSampleArea, barColour);
    DrawTextLine(s, *canvas.font, ItemTextOf(record, *canvas.codepage), kHighlightSampleArea, textColour);
    Repaint(canvas);
}

void PaintPreview(const PreviewCanvas& canvas, unsigned selectedItem, Canvas& target) {
    const Canvas& s = *canvas.surface;
    target.FillRect({0, 0, kPreviewWidth, kPreviewHeight}, kBlack);
    target.CopyFrom(s, {0, 0, kMenuWidth, kMenuMaxHeight}, kPreviewMenuOffset, kPreviewMenuOffset);
    if (!IsItemNumber(selectedItem)) return;   // no item selected: no sample
    target.CopyFrom(s, kHighlightSampleArea, kPreviewMenuOffset + kItemLeft,
                    kPreviewMenuOffset + RowTop(selectedItem));
}

unsigned PreviewClickRow(int y, const LoaderHeader& header) {
    if (y < kPreviewMenuOffset) return 0;   // no row above the menu, however the division rounds
    const unsigned row = static_cast<unsigned>((y - kPreviewMenuOffset) / kCellHeight);
    return row >= 1 && row < MenuItemCount(header) ? row : 0;
}

}  // namespace tolvin
