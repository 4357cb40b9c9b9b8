// Converts between 8 x 16 regions of a canvas and glyph cells with one colour
// each, as the boot screen shows them in VGA text mode.
//
// A run is a row of consecutive cells, 8 pixels wide each, starting at a
// canvas position: its glyph bytes are 16 per cell, cell after cell (row 0 at
// the top, bit 7 the leftmost pixel), and its colour bytes one per cell.
#pragma once

#include <cstdint>

#include "graphics/canvas.h"

namespace tolvin {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// Pixels (x + k, y) for k = 0..7: PaletteColour(colourByte) where bit 7 - k of
// bits is set, black where it is clear (the preview shows no cell background).
void DrawCellRow(Canvas& canvas, int x, int y, std::uint8_t bits, std::uint8_t colourByte);

// Draws count cells from (x, y): cell i at x + 8i.
void DrawCells(Canvas& canvas, const std::uint8_t* glyphs, const std::uint8_t* colours, int x, int y, int count);

// Replaces every pixel of the area by the nearest of the 16 table colours
// (NearestPaletteIndex). A picture of any depth goes through this before its
// cells are grabbed, so that a shade from smoothing or another palette keeps
// the colour it is closest to; a picture of table colours stays as it is.
void MapToPalette(Canvas& canvas, const Rect& area);

// Reads count cells from (x, y). A pixel is lit when it is not pure black,
// whatever its colour; a cell's colour is the palette index of its last lit
// pixel in scan order (0 for a colour outside the palette). A cell without lit
// pixels keeps the colour of the cell before it; blank cells at the start of
// the run get colour 0.
void GrabCells(const Canvas& canvas, int x, int y, std::uint8_t* glyphs, std::uint8_t* colours, int count);

}  // namespace tolvin
