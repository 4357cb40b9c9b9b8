// The text screen that the boot menu shows when it starts, worked out from
// the image alone: the VGA text mode's 80 x 25 cells (a character code and an
// attribute each) and its character generator, into which the menu loads one
// glyph per cell under codes it gives out in drawing order. Drawing the screen
// from that model shows what the BIOS shows, code sharing and all: with nine
// rows the footer's last two codes are the countdown's, so those cells show
// the digits while the countdown runs.
#pragma once

#include <array>
#include <cstdint>

#include "config/loader_image.h"
#include "graphics/canvas.h"

namespace tolvin {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

struct BootScreen {
    // Codes never loaded keep their ROM glyph; the only one the menu shows
    // is the space, which is blank, so they are all taken as blank.
    std::array<GlyphCell, 256> font{};
    std::array<std::uint8_t, kTextColumns * kTextRows> codes{};
    std::array<std::uint8_t, kTextColumns * kTextRows> attributes{};
    bool menuShown = false;
    unsigned selectedRow = 0;   // the row the menu starts on (1 .. itemCount)
    unsigned countdown = 0;     // the seconds shown first; meaningful while countingDown
    bool countingDown = false;
};

// The screen right after the menu is drawn and the countdown shown for the
// first time: the selected row highlighted by highlightMode, the countdown's
// digits beside it while autoBoot is set. With hideMenu set the screen stays
// blank (the keys and the countdown still work at boot).
BootScreen ShowBootMenu(const LoaderImage& image);

// The cell attribute the boot menu gives a cell of the selected row
// between the borders, by highlightMode (0 blink, 1 background, 2
// foreground, 3 both, anything else unchanged).
std::uint8_t HighlightedAttribute(const LoaderHeader& header, std::uint8_t attribute);

// Draws the screen's cells from (column, row) on into the area, 8 x 16 pixels
// a cell (the ninth pixel column of the VGA's cells is left out): lit glyph
// pixels in the attribute's foreground, the rest in its background (bits 4
// to 6; a blinking cell is drawn as it shows when lit). Cells beyond the
// screen's edges are black.
void DrawBootScreen(const BootScreen& screen, int column, int row, Canvas& target, const Rect& area);

}  // namespace tolvin
