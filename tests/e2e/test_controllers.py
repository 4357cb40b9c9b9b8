"""The hand-over cases through the disk controllers beside IDE: every one is
a different INT 13h path in SeaBIOS (AHCI, USB storage on EHCI and on xHCI)."""

import unittest

from bootlib import HANDOVER_CASES, Machine, Workdir, compose, handover_disk, handover_settings, read_sectors

CONTROLLERS = ("ahci", "usb-ehci", "usb-xhci")


class ControllerTest(unittest.TestCase):
    def test_hand_over_cases(self):
        for controller in CONTROLLERS:
            with Workdir() as w:
                disk = handover_disk(w)
                for row, ident, partition in HANDOVER_CASES:
                    with self.subTest(controller=controller, case=ident):
                        compose(disk, *handover_settings(row))
                        before = read_sectors(disk, 0)
                        with Machine(w, disk, controller=controller) as m:
                            report = m.wait_payload()
                        self.assertEqual(report["id"], ident)
                        self.assertEqual((report["cs"], report["ip"]), (0, 0x7C00))
                        self.assertEqual(report["dx"], partition << 8 | 0x80)
                        self.assertEqual(read_sectors(disk, 0), before)    # nothing to write back


if __name__ == "__main__":
    unittest.main()
