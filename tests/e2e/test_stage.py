"""Boot sector stage: start-up, the auxiliary part, the services of sector 0."""

import unittest

from bootlib import Machine, Workdir, compose, install_payload, read_sectors

FAT32_START = 2048


class BiosBootTest(unittest.TestCase):
    def test_boots_to_the_menu_and_a_partition_boot_sector(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            compose(disk, "itemCount=3", "autoBoot=0", "defaultEntry=1",
                    "entry1.partitionNumber=0", "entry2.partitionNumber=1")
            install_payload(disk, FAT32_START, "FAT32")
            with Machine(w, disk) as m:
                m.wait_menu()
                m.send_key("ret")
                report = m.wait_payload()
            self.assertEqual(report["id"], "FAT32")
            self.assertEqual((report["cs"], report["ip"]), (0, 0x7C00))
            self.assertEqual(report["dx"], 0x0080)          # DH = partition 0, DL = 0x80
            self.assertEqual((report["ss"], report["sp"]), (0, 0x0600))


if __name__ == "__main__":
    unittest.main()
