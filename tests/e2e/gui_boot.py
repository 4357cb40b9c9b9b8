"""The menu that the configuration dialog wrote boots as its preview showed it.

Takes what the English GUI test left in TOLVIN_GUI_OUTPUT/english: the disk
the dialog configured (config-disk.img: entry 1 boots PAYLOAD.BIN from the
FAT16 partition, hotkey Space, hides partition 1; highlight mode 3 in yellow
on dark red; the menu at (10, 3)) and the preview control's pixels as the
screen showed them just before "Write to Disk" (preview.bmp). Reads the image
back with the core (`tolvin info`) and compares every field; boots a copy;
compares the menu on the screen with the preview in the first 8 of every 9
pixel columns; strikes Space and sees the file's payload report.
"""

import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bootlib import Machine, MenuModel, Workdir, env_path, header_of, read_sectors  # noqa: E402
from preview_boot import menu_differences  # noqa: E402

IMAGE_SECTORS = 32   # sector 0 and, at auxLba 1, the rest of the image

EXPECTED_INFO = """\
header:
  heads                255
  sectorsPerTrack      63
  bytesPerSector       512
  auxLba               1
  itemCount            3
  highlightMode        3
  highlightBackground  0x40
  highlightForeground  14
  autoBoot             0
  timeoutTicks         91
  menuX                10
  menuY                3
  hideMenu             0
  hotkeySelectsOnly    0
  sectorsPerRead       63
  defaultEntry         255
  lastSelected         1
image data: follows sector 0
entries (2, and the next-device row):
  1: partition 0, flags 0x03, source 1 (from a file), bootType 0 (PBR or PBR file), hotkey 0x3920, sectorCount 0, lba 0, hideMask 0x0002, fileName "PAYLOAD.BIN"
  2: partition 1, flags 0x01, source 0 (from PBR), bootType 0 (PBR or PBR file), hotkey 0x0332, sectorCount 0, lba 0, hideMask 0x0000, fileName ""
"""


def read_bmp(path):
    """(width, height, rows of (r, g, b)) of a 24-bit uncompressed BMP."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"BM", "not a bitmap"
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    assert bits == 24 and compression == 0, "not 24-bit RGB"
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        line = y if height < 0 else abs(height) - 1 - y
        at = offset + line * stride
        rows.append([(data[at + 3 * x + 2], data[at + 3 * x + 1], data[at + 3 * x]) for x in range(width)])
    return width, abs(height), rows


class DialogInstallBoots(unittest.TestCase):
    def setUp(self):
        self.out = os.path.join(env_path("TOLVIN_GUI_OUTPUT"), "english")
        self.disk = os.path.join(self.out, "config-disk.img")

    def test_every_field_reads_back(self):
        info = subprocess.run([env_path("TOLVIN_CLI"), "info", self.disk], check=True, capture_output=True,
                              text=True).stdout
        self.assertIn("version: 0.2.1\n", info)
        self.assertEqual(info[info.index("header:\n"):], EXPECTED_INFO)

    def test_menu_equals_preview_and_the_hotkey_boots_the_file(self):
        _, _, preview = read_bmp(os.path.join(self.out, "preview.bmp"))
        with Workdir() as w:
            disk = w.file("disk.img")
            shutil.copyfile(self.disk, disk)
            image = read_sectors(disk, 0, IMAGE_SECTORS)
            model = MenuModel(image)
            with Machine(w, disk) as m:
                m.wait_menu(model)
                mismatches, lit = menu_differences(m.screendump(), header_of(image), model.rows,
                                                   lambda x, y: preview[y][x])
                self.assertEqual(mismatches[:10], [],
                                 f"{len(mismatches)} pixels differ (row, cell, x, y, boot, preview)")
                self.assertGreater(lit, 2000)   # the picture's rows, the texts and the highlight are there
                m.send_key("spc")
                self.assertEqual(m.wait_payload()["id"], "GUIFILE")


if __name__ == "__main__":
    unittest.main()
