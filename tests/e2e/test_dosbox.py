"""The hand-over cases on a third BIOS: DOSBox's (see dosboxlib.py), which has
no INT 13h extensions, so every sector goes through the loader's CHS
conversion. At 16 heads the BIOS's geometry is not the stored one (255 heads,
63 sectors per track): the NTFS partition at LBA 75776 (cylinder 75) and the
logical one boot only when the loader converts with the geometry the BIOS
gives. At 255 heads both agree."""

import unittest

from bootlib import (HANDOVER_CASES, SECTOR, MenuModel, Workdir, cell_pixel_errors, compose, handover_disk,
                     handover_settings, header_of, read_sectors, write_sectors)
from dosboxlib import DosboxMachine, VirtualDisplay, dosbox_available

REPORT_SECTOR = 63        # the last sector of the first track: behind the image, before the first partition


class DosboxHandOverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Installed by scripts/install-deps.sh: a machine without it fails the suite.
        assert dosbox_available(), "dosbox is needed (scripts/install-deps.sh)"

    def test_hand_over_cases_at_16_and_255_heads(self):
        for heads in (16, 255):
            with Workdir() as w:
                disk = handover_disk(w, REPORT_SECTOR)
                for row, ident, partition in HANDOVER_CASES:
                    with self.subTest(heads=heads, case=ident):
                        compose(disk, *handover_settings(row))
                        write_sectors(disk, REPORT_SECTOR - 1, bytes(SECTOR))
                        before = read_sectors(disk, 0)
                        with DosboxMachine(w, disk, heads) as m:
                            report = m.wait_report(REPORT_SECTOR)
                        self.assertEqual(report["id"], ident)
                        self.assertEqual((report["cs"], report["ip"]), (0, 0x7C00))
                        self.assertEqual(report["dx"], partition << 8 | 0x80)
                        self.assertEqual(read_sectors(disk, 0), before)
                        stored = header_of(before)
                        self.assertEqual((stored["heads"], stored["sectorsPerTrack"]), (255, 63))

    def test_menu_on_its_screen_and_keys(self):
        # The menu in a screenshot of DOSBox's window is the one composed, cell
        # for cell; Down and Enter typed into the window boot the NTFS row.
        with Workdir() as w, VirtualDisplay(w) as display:
            disk = handover_disk(w, REPORT_SECTOR)
            image = w.file("image.bin")
            compose(disk, *handover_settings(1, "autoBoot=0"), file=image)
            with open(image, "rb") as f:
                model = MenuModel(f.read(), selected=1)
            with DosboxMachine(w, disk, 16, display=display) as m:
                m.wait_screen(lambda screen: not cell_pixel_errors(screen, model.cells), "the menu, cell for cell")
                m.send_keys("Down", "Return")
                report = m.wait_report(REPORT_SECTOR)
            self.assertEqual(report["id"], "NTFS")


if __name__ == "__main__":
    unittest.main()
