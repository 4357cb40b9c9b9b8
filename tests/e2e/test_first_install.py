"""The configurator's first install, end to end: the default configuration
built from a disk's partitions, installed by the store, booted by its hotkey."""

import subprocess
import unittest

from bootlib import Machine, Workdir, env_path, install_payload, read_sectors

FAT32_START, NTFS_START, FAT16_START = 2048, 75776, 94208


class FirstInstallTest(unittest.TestCase):
    def test_default_menu_boots_each_partition_by_its_digit(self):
        # Rows 1..4 of the default menu: FAT32 (0), NTFS (1), FAT16 (4, logical), Linux (5).
        for key, start, ident in (("2", NTFS_START, "NTFS"), ("3", FAT16_START, "LOGICAL")):
            with self.subTest(key=key), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                table_before = read_sectors(disk, 0)[0x1B8:0x200]
                for lba, name in ((FAT32_START, "FAT32"), (NTFS_START, "NTFS"), (FAT16_START, "LOGICAL")):
                    install_payload(disk, lba, name)
                subprocess.run([env_path("TOLVIN_E2E_COMPOSE"), disk, "--defaults"], check=True)
                sector0 = read_sectors(disk, 0)
                self.assertEqual(sector0[0x1B8:0x200], table_before)     # the disk's own table kept
                self.assertEqual(sector0[0x023], 5)                       # itemCount: four partitions + 1
                with Machine(w, disk) as m:
                    m.wait_menu()
                    m.send_key(key)
                    report = m.wait_payload()
                self.assertEqual(report["id"], ident)
                self.assertEqual((report["cs"], report["ip"]), (0, 0x7C00))
                self.assertEqual(report["dx"] & 0xFF, 0x80)
                self.assertEqual(read_sectors(disk, 0)[0x031], int(key))   # lastSelected written back


if __name__ == "__main__":
    unittest.main()
