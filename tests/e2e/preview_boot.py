"""The preview equals the boot screen.

Composes menus with the default picture, rendered item texts and item
pictures, installs each on a disk, boots it and compares the screenshot around
the menu with what `tolvin preview` draws for the same disk: for every cell the
first 8 of its 9 pixel columns, VGA colours mapped to the palette. The
comparison covers the menu, the highlighted row and the countdown beside it.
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
NINE_ROWS = ["* This is OS 1.", "Picture, not this text", "启动 Linux", "中文 Windows", "E", "F", "G", "H"]
# (what, compose options, item texts, whether the countdown runs)
CONFIGURATIONS = [
    ("texts, no highlight, no countdown", [], TEXTS, False),
    # Item 2's cells are a picture while its stored text says something else;
    # nine rows make the footer's last two cells share the countdown's codes.
    ("picture item selected with a bar, countdown over nine rows",
     ["--picture", "2", "--set", "highlightMode=1", "--set", "highlightBackground=0x40", "--set", "defaultEntry=2",
      "--set", "autoBoot=1", "--set", "timeoutTicks=1000", "--set", "menuX=30", "--set", "menuY=5"],
     NINE_ROWS, True),
    ("next-device row selected in both highlight colours",
     ["--set", "highlightMode=3", "--set", "highlightBackground=0x50", "--set", "highlightForeground=14",
      "--set", "defaultEntry=4", "--set", "menuX=0", "--set", "menuY=0"],
     TEXTS, False),
]
SCREEN_COLUMNS, SCREEN_ROWS = 80, 25
TIMEOUT_TICKS = 0x28              # image offset of timeoutTicks
TIMEOUT_TICKS_AT_RUN = 0x628      # where the running loader counts it down
SAMPLES = 20                      # tries at catching the countdown between two redraws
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


def boot_colour(screen, column, row, x, y):
    """The palette index of pixel (x, y) of text cell (column, row) on the
    boot screen; black beyond the screen."""
    width, _, rgb = screen
    if not (0 <= column < SCREEN_COLUMNS and 0 <= row < SCREEN_ROWS):
        return 0
    o = ((row * CELL_HEIGHT + y) * width + column * CELL_WIDTH + x) * 3
    return vga_index(tuple(rgb[o:o + 3]))


def menu_differences(screen, h, rows, preview_pixel):
    """Compares the menu on the boot screen with the dialog's preview, cell by
    cell in the first 8 of every 9 pixel columns. preview_pixel(x, y): the
    preview's RGB colour there (the menu starts at PREVIEW_MENU_OFFSET). The
    dialog shows all 23 cells of the next-device row, the boot menu the first
    19: the others are checked to be blank at boot. Returns the differing
    pixels as (row, cell, x, y, boot colour, preview colour) and the count of
    lit pixels on the screen."""
    mismatches = []
    lit = 0
    for row in range(rows + 2):
        for col in range(25):
            hidden = row == rows and NEXT_ROW_CELLS_SHOWN_AT_BOOT < col < 24
            for y in range(CELL_HEIGHT):
                for x in range(8):
                    at_boot = boot_colour(screen, h["menuX"] + col, h["menuY"] + row, x, y)
                    shown = preview_pixel(PREVIEW_MENU_OFFSET + 8 * col + x, PREVIEW_MENU_OFFSET + CELL_HEIGHT * row + y)
                    previewed = 0 if hidden else CONFIGURATOR_PALETTE.index(shown)
                    lit += at_boot != 0
                    if at_boot != previewed:
                        mismatches.append((row, col, x, y, at_boot, previewed))
    return mismatches, lit


def preview_differences(screen, h, preview):
    """Compares the boot screen with `tolvin preview`'s picture, which shows
    the screen from three columns left of the menu and one and a half rows
    above it, cell by cell in the first 8 of every 9 pixel columns. Returns
    the differing pixels as (screen row, column, x, y, boot colour, preview
    colour) and the count of lit pixels on the screen in that area."""
    mismatches = []
    lit = 0
    for py in range(len(preview)):
        for px in range(len(preview[0]) // 3):
            column = h["menuX"] + (px - PREVIEW_MENU_OFFSET) // 8
            row = h["menuY"] + (py - PREVIEW_MENU_OFFSET) // CELL_HEIGHT
            at_boot = boot_colour(screen, column, row, (px - PREVIEW_MENU_OFFSET) % 8,
                                  (py - PREVIEW_MENU_OFFSET) % CELL_HEIGHT)
            previewed = CONFIGURATOR_PALETTE.index(tuple(preview[py][3 * px:3 * px + 3]))
            lit += at_boot != 0
            if at_boot != previewed:
                mismatches.append((row, column, px, py, at_boot, previewed))
    return mismatches, lit


def run_preview(cli, source, png):
    subprocess.run([cli, "preview", source, png], check=True, stdout=subprocess.DEVNULL)
    return read_png(png)[2]


class PreviewEqualsBootScreen(unittest.TestCase):
    def test_configurations(self):
        for what, options, texts, counting in CONFIGURATIONS:
            with self.subTest(what):
                self.check(options, texts, counting)

    def check(self, options, texts, counting):
        compose_tool = env_path("TOLVIN_PREVIEW_COMPOSE")
        cli = env_path("TOLVIN_CLI")
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            image_file = w.file("menu.img")
            subprocess.run([compose_tool, disk, image_file] + options + texts, check=True)
            with open(image_file, "rb") as f:
                image = f.read()
            h = header_of(image)
            model = MenuModel(image, selected=h["defaultEntry"])
            png = w.file("preview.png")
            with Machine(w, disk) as m:
                m.wait_menu(model)
                if not counting:
                    mismatches, lit = preview_differences(m.screendump(), h, run_preview(cli, disk, png))
                else:
                    mismatches, lit = self.countdown_caught(m, w, cli, image, h, png)

        self.assertEqual(mismatches[:10], [], f"{len(mismatches)} pixels differ (row, column, x, y, boot, preview)")
        self.assertGreater(lit, 2000)   # the picture's rows and the items are there

    def countdown_caught(self, m, w, cli, image, h, png):
        """The countdown runs on while the machine is observed: the machine
        is stopped, and the screen is compared with the preview of the image
        with the ticks it has left (or a tick or two more: the digits were
        drawn a moment before). The loader reloads the digit glyphs all the
        time, and a sample caught while the font is open is taken again."""
        row, column = h["menuY"] + h["defaultEntry"], h["menuX"] + 26
        m.wait_for(lambda: m.text_memory()[(row * SCREEN_COLUMNS + column) * 2] == 0xFE, 5, "the countdown")
        best = None
        for _ in range(SAMPLES):
            m.qmp.execute("stop")
            try:
                ticks = struct.unpack("<H", m.memory(TIMEOUT_TICKS_AT_RUN, 2))[0]
                screen = m.screendump()
            finally:
                m.qmp.execute("cont")
            for late in range(3):
                patched = w.file("patched.img")
                with open(patched, "wb") as f:
                    f.write(image[:TIMEOUT_TICKS] + struct.pack("<H", ticks + late) + image[TIMEOUT_TICKS + 2:])
                result = preview_differences(screen, h, run_preview(cli, patched, png))
                if best is None or len(result[0]) < len(best[0]):
                    best = result
            if not best[0]:
                break
        return best


if __name__ == "__main__":
    unittest.main()
