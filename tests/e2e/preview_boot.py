"""The preview equals the boot screen.

Composes a menu with the default picture and rendered item texts, installs it
on a disk, boots it and compares the screenshot's menu with what
`tolvin preview` draws for the same disk: for every cell the first 8 of its 9
pixel columns, VGA colours mapped to the palette. The boot menu leaves the
last four cells of the next-device row blank, which the preview shows; those
are checked to be blank at boot instead.
"""

import os
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bootlib import CELL_HEIGHT, CELL_WIDTH, PALETTE, Machine, MenuModel, Workdir, env_path, header_of  # noqa: E402

# The configurator's palette (standard Windows colours) in the same index order.
CONFIGURATOR_PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0),
    (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
    (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
PREVIEW_MENU_OFFSET = 24          # the menu's place in the preview picture
NEXT_ROW_CELLS_SHOWN_AT_BOOT = 19
TEXTS = ["* This is OS 1.", "Linux (hda2)", "Windows 10 [C:]", "FreeDOS 1.3"]
# Emulators convert the DAC's 6-bit levels to 8 bits in slightly different
# ways (0x15 shows as 85 or 87): a screen colour is the nearest VGA colour
# within this distance per channel.
VGA_LEVEL_TOLERANCE = 8


def vga_index(rgb):
    best = min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, PALETTE[i])))
    if max(abs(a - b) for a, b in zip(rgb, PALETTE[best])) > VGA_LEVEL_TOLERANCE:
        raise AssertionError(f"screen colour {rgb} is no VGA text colour")
    return best


def read_png(path):
    """(width, height, RGB rows) of an 8-bit RGB PNG without row filters."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2), "not 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "filtered row"
        rows.append(line[1:])
    return width, height, rows


def menu_differences(screen, h, rows, preview_pixel):
    """Compares the menu on the boot screen with the preview, cell by cell in
    the first 8 of every 9 pixel columns. preview_pixel(x, y): the preview's
    RGB colour there (the menu starts at PREVIEW_MENU_OFFSET). Returns the
    differing pixels as (row, cell, x, y, boot colour, preview colour) and the
    count of lit pixels on the screen."""
    width, _, rgb = screen
    mismatches = []
    lit = 0
    for row in range(rows + 2):
        for col in range(25):
            hidden = row == rows and NEXT_ROW_CELLS_SHOWN_AT_BOOT < col < 24
            for y in range(CELL_HEIGHT):
                for x in range(8):
                    sx = (h["menuX"] + col) * CELL_WIDTH + x
                    sy = (h["menuY"] + row) * CELL_HEIGHT + y
                    o = (sy * width + sx) * 3
                    at_boot = vga_index(tuple(rgb[o:o + 3]))
                    shown = preview_pixel(PREVIEW_MENU_OFFSET + 8 * col + x, PREVIEW_MENU_OFFSET + CELL_HEIGHT * row + y)
                    previewed = 0 if hidden else CONFIGURATOR_PALETTE.index(shown)
                    lit += at_boot != 0
                    if at_boot != previewed:
                        mismatches.append((row, col, x, y, at_boot, previewed))
    return mismatches, lit


class PreviewEqualsBootScreen(unittest.TestCase):
    def test_default_menu(self):
        compose_tool = env_path("TOLVIN_PREVIEW_COMPOSE")
        cli = env_path("TOLVIN_CLI")
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            image_file = w.file("menu.img")
            subprocess.run([compose_tool, disk, image_file] + TEXTS, check=True)
            with open(image_file, "rb") as f:
                image = f.read()
            model = MenuModel(image)
            with Machine(w, disk) as m:
                m.wait_menu(model)
                screen = m.screendump()
            png = w.file("preview.png")
            subprocess.run([cli, "preview", disk, png], check=True, stdout=subprocess.DEVNULL)
            _, _, preview = read_png(png)

        mismatches, lit = menu_differences(screen, header_of(image), model.rows,
                                           lambda x, y: tuple(preview[y][3 * x:3 * x + 3]))
        self.assertEqual(mismatches[:10], [], f"{len(mismatches)} pixels differ (row, cell, x, y, boot, preview)")
        self.assertGreater(lit, 2000)   # the picture's rows and the texts are there


if __name__ == "__main__":
    unittest.main()
