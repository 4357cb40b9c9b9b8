// The menu's look: the preview canvas on which the menu is composed at its
// real pixel size (one text cell = 8 x 16 pixels), and the operations that
// turn pictures and texts into the image's glyph rows and draw them back.
//
// Canvas areas (460 x 600):
//   menu              (0, 0), 200 wide, (itemCount + 2) x 16 high: row r at y = 16r
//   blank area        x 200..459, y 0..499: never drawn on, black
//   highlight sample  (200, 500), 184 x 16: the selected item as the highlight shows it
//
// Within the menu, row 0 is the title (25 cells), rows 1 .. itemCount - 1 the
// items (left border, 23 item cells from x 8, right border at x 192), row
// itemCount the next-device row (the separator row's cells) and row
// itemCount + 1 the footer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/reporter.h"
#include "app/texts.h"
#include "common/codepage.h"
#include "config/item_text.h"
#include "config/loader_image.h"
#include "graphics/canvas.h"
#include "graphics/text_renderer.h"

namespace tolvin {

inline constexpr int kPreviewCanvasWidth = 460;
inline constexpr int kPreviewCanvasHeight = 600;
inline constexpr int kMenuWidth = 200;               // 25 cells
inline constexpr int kMenuMaxHeight = 176;           // 11 rows
inline constexpr int kItemLeft = 8;                  // first item cell
inline constexpr int kItemTextRight = 184;           // text never reaches the 23rd cell
inline constexpr int kRightBorderLeft = 192;
inline constexpr Rect kHighlightSampleArea{200, 500, 184, 16};
inline constexpr int kBackgroundMinWidth = 200;
inline constexpr int kBackgroundMinHeight = 48;
inline constexpr int kItemPictureMinSize = 16;
inline constexpr int kUiFontPoints = 9;
// What the preview control shows: a black field with the menu at (24, 24).
inline constexpr int kPreviewWidth = 300;
inline constexpr int kPreviewHeight = 240;
inline constexpr int kPreviewMenuOffset = 24;

struct PreviewCanvas {
    std::unique_ptr<Canvas> surface;
    std::unique_ptr<TextRenderer> font;
    // The current background picture. Replaced only by its owner (the dialog's
    // background buttons); applying it does not release it.
    std::unique_ptr<Canvas> backgroundPicture;
    Language language = Language::English;
    // The code page of the item texts stored in the image: that of the
    // language (1252, 936) until the front end sets the one it stores in.
    std::shared_ptr<const Codepage> codepage;
    // Shows the canvas on the preview control at once; empty when nothing shows it.
    std::function<void()> repaint;
};

// Makes the 460 x 600 black surface, the canvas font (text 1006 of the
// language at 9 points), the code page of the language, and loads default
// picture 101 as the background.
// Reports and returns false when one of them cannot be made.
bool CreatePreviewCanvas(PreviewCanvas& canvas, Language language, Reporter& reporter);
void DestroyPreviewCanvas(PreviewCanvas& canvas);

// Height of the composed menu: (itemCount + 2) x 16.
int MenuHeight(const LoaderHeader& header);

// Draws the whole menu from the image's rows and item records.
void ComposeMenu(PreviewCanvas& canvas, const LoaderImage& image, const LoaderHeader& header);

// Pictures of any depth are brought onto the 16 table colours (MapToPalette)
// where they are copied onto the canvas, before their cells are grabbed.
//
// Takes the title, separator and footer rows from the top-left 200 x 48 of
// the picture. A smaller picture is refused with text 1007 as a warning and
// changes nothing.
bool ApplyBackground(PreviewCanvas& canvas, LoaderImage& image, const LoaderHeader& header, const Canvas& picture,
                     Reporter& reporter);

// Makes item i's cells from the top-left 184 x 16 of the picture; the rest of
// the item's area is black. A picture below 16 x 16 is refused with text 1007.
// The record's text and its colour bytes 23..31 stay.
bool RenderItemPicture(PreviewCanvas& canvas, LoaderImage& image, unsigned item, const Canvas& picture,
                       Reporter& reporter);

// Stores text (in the canvas's code page, as many whole characters as fit
// 32 bytes) and colour in item i's record and renders it into the item's
// cells with the canvas font. False when the code page lacks a character of
// the text: the record then holds the characters before it.
bool RenderItemText(PreviewCanvas& canvas, LoaderImage& image, unsigned item, const std::string& text,
                    std::uint8_t colour);
// Renders text in colour into item i's cells and colours; the stored text stays.
void DrawItemText(PreviewCanvas& canvas, LoaderImage& image, unsigned item, const std::string& text,
                  std::uint8_t colour);
// DrawItemText for every item with the first 23 characters of its stored text, in green.
void RenderAllItemTexts(PreviewCanvas& canvas, LoaderImage& image, const LoaderHeader& header);
// Grabs the title, footer, separator and item rows back from the canvas.
void GrabAllRows(const PreviewCanvas& canvas, LoaderImage& image, const LoaderHeader& header);

// Draws the selected item's stored text as the highlight would show it.
void DrawHighlightSample(PreviewCanvas& canvas, const LoaderImage& image, const LoaderHeader& header,
                         unsigned selectedItem);

// What the preview control shows (300 x 240): a black field, the menu at
// (24, 24) and the highlight sample laid over the selected item's cells
// (none when selectedItem is no item number).
void PaintPreview(const PreviewCanvas& canvas, unsigned selectedItem, Canvas& target);

// The item a click at height y of the preview control picks: 1 .. itemCount - 1,
// or 0 for the title, the next-device row, the footer and anything above or
// below the menu.
unsigned PreviewClickRow(int y, const LoaderHeader& header);

}  // namespace tolvin
