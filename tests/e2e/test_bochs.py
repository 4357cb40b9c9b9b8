"""The hand-over cases, and damaged disks, on a second BIOS: Bochs with its own
BIOS (see bochslib.py).

The hand-over boots take the first row at once (autoBoot with a countdown of
0); the damaged ones get their keys through the BIOS keyboard buffer. The
machine is read through Bochs' debugger.
"""

import unittest

import test_damaged
import test_gpt
import test_mbr
import test_second_disk
from bochslib import BochsMachine, bochs_available, file_report
from bootlib import (BOOT_ERROR, Workdir, compose, install_payload, payload_sector, read_sectors, set_table_entry,
                     table_entry, write_sectors)

FAT32_START, FAT16_START = 2048, 94208            # boot-parts.img: partitions 0 and 4 (logical)
EXTENDED_START = 92160
KEY_ENTER, KEY_SPACE = 0x1C0D, 0x3920


def at_once(*settings):
    return ["itemCount=2", "autoBoot=1", "timeoutTicks=0", "defaultEntry=1", *settings]


class BochsHandOverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Installed by scripts/install-deps.sh: a machine without it fails the suite.
        assert bochs_available(), "bochs, bochsbios and vgabios are needed (scripts/install-deps.sh)"

    def test_partition_boot_sectors(self):
        for number, start in ((0, FAT32_START), (4, FAT16_START)):
            with self.subTest(partition=number), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                install_payload(disk, start, f"PART{number}")
                compose(disk, *at_once(f"entry1.partitionNumber={number}"))
                before = read_sectors(disk, 0)
                with BochsMachine(w, disk) as m:
                    report = m.wait_payload()
                    m.stop()
                    hidden = int.from_bytes(m.memory(0x7C1C, 4), "little")
                self.assertEqual(report["id"], f"PART{number}")
                self.assertEqual((report["cs"], report["ip"], report["ss"], report["sp"]), (0, 0x7C00, 0, 0x0600))
                self.assertEqual(report["dx"], number << 8 | 0x80)
                self.assertEqual(hidden, start)
                self.assertEqual(read_sectors(disk, 0), before)      # defaultEntry 1: nothing to write

    def test_gpt_partition_boot_sector(self):
        # gpt-parts.img: GPT index 1 at 4096; the GPT hand-over as on QEMU (test_gpt.py).
        with Workdir() as w:
            disk = w.copy_fixture("gpt-parts.img")
            install_payload(disk, test_gpt.ESP_START, "GPTPBR")
            compose(disk, *at_once(f"entry1.partitionNumber={test_gpt.ESP_INDEX}", f"auxLba={test_gpt.AUX_LBA}"))
            with BochsMachine(w, disk) as m:
                report = m.wait_payload()
                m.stop()
                handover = m.memory(report["si"], 16 + 4 + test_gpt.ENTRY_BYTES)
                hidden = int.from_bytes(m.memory(0x7C1C, 4), "little")
            self.assertEqual(report["id"], "GPTPBR")
            self.assertEqual(hidden, test_gpt.ESP_START)
            test_gpt.GptHandOverTest.check_handover(self, disk, report, handover)

    def test_files_from_fat32_and_ntfs(self):
        for partition, tag in ((1, "F32X"), (2, "NTX")):
            with self.subTest(tag=tag), Workdir() as w:
                disk = w.copy_fixture("fileload-disk.img")
                compose(disk, *at_once(f"entry1.partitionNumber={partition}", "entry1.source=1",
                                       "entry1.bootType=2", r"entry1.fileName=\BOOT\X.BIN"))
                with BochsMachine(w, disk) as m:
                    report = m.wait_for(lambda: file_report(m.output()), f"the payload {tag}")
                self.assertEqual(report, (tag, 0x20000, "OK"))

    def test_logical_partition_of_the_second_disk_with_and_without_swap(self):
        for swap in (False, True):
            with self.subTest(swap=swap), Workdir() as w:
                hd0, hd1 = test_second_disk.two_disks(w)
                write_sectors(hd1, FAT16_START, test_second_disk.probe_payload("HD1P4"))
                flags = test_second_disk.ON_HD1 | (test_second_disk.SWAP if swap else 0)
                compose(hd0, *at_once("entry1.partitionNumber=4", f"entry1.flags={flags}"))
                with BochsMachine(w, hd0, second_disk=hd1) as m:
                    report = m.wait_payload()
                    m.stop()
                    read = test_second_disk.drive_marks(m.memory(test_second_disk.PROBE_RESULTS,
                                                                 test_second_disk.PROBE_BYTES))
                marks = (test_second_disk.HD0_MARK, test_second_disk.HD1_MARK)
                self.assertEqual(report["id"], "HD1P4")
                self.assertEqual(report["dx"], 4 << 8 | (0x80 if swap else 0x81))
                self.assertEqual(read, marks[::-1] if swap else marks)

    def test_written_row_and_hidden_partition(self):
        # "The row of the last boot" and a hide flag: sector 0 and the logical
        # partition's EBR are written through this BIOS's services.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            write_sectors(disk, 1000, payload_sector("ROW2"))
            compose(disk, "itemCount=3", "autoBoot=1", "timeoutTicks=0", "defaultEntry=255", "lastSelected=2",
                    "entry2.source=2", "entry2.lba=1000", "entry2.sectorCount=1", "entry2.partitionNumber=255",
                    "entry2.flags=2", "entry2.hideMask=0x0010")
            before = read_sectors(disk, 0)
            with BochsMachine(w, disk) as m:
                self.assertEqual(m.wait_payload()["id"], "ROW2")
            after = read_sectors(disk, 0)
            self.assertEqual(after[:0x1BE], before[:0x192] + after[0x192:0x193] + before[0x193:0x1BE])
            self.assertEqual(read_sectors(disk, 92160)[0x1C2], 0x14)          # FAT16 below 32 MiB, hidden

    def test_conventional_mbr_boots_the_active_partition(self):
        with Workdir() as w:
            disk = test_mbr.blank_disk(w)                # one active partition at 4096
            write_sectors(disk, test_mbr.START, payload_sector("ACTIVE"))
            with BochsMachine(w, disk) as m:
                report = m.wait_payload()
            self.assertEqual((report["id"], report["cs"], report["ip"]), ("ACTIVE", 0, 0x7C00))
            self.assertEqual((report["ds"], report["si"], report["dx"] & 0xFF), (0, 0x07BE, 0x80))

    def test_damaged_disks_come_back_to_the_menu(self):
        def looping_chain(disk):
            second_ebr = EXTENDED_START + table_entry(read_sectors(disk, EXTENDED_START), 1)[2]
            set_table_entry(disk, second_ebr, 1, type_=0x05, start=second_ebr - EXTENDED_START)

        def file_chain_past_the_volume(disk):
            vol = test_damaged.FatOnDisk(disk, test_damaged.FL_FAT32)
            vol.set_next(vol.fat.chain(vol.fat.lookup("BOOT/X.BIN"))[1], vol.limit)

        def looping_directory(disk):
            vol = test_damaged.FatOnDisk(disk, test_damaged.FL_FAT32)
            chain = vol.fat.chain(vol.fat.lookup("MANY"))
            for c in chain:
                vol.no_end_marks(c)
            vol.set_next(chain[-1], chain[0])

        cases = [  # fixture, damage, entry 1, message
            ("boot-parts.img", None, ["entry1.partitionNumber=7"], BOOT_ERROR),
            ("boot-parts.img", looping_chain, ["entry1.partitionNumber=6"], BOOT_ERROR),
            ("boot-parts.img", None, ["entry1.partitionNumber=5"], BOOT_ERROR),      # no 0x55AA
            ("fileload-disk.img", None, test_damaged.file_entry(2, r"\BAD\RUN0.BIN"), BOOT_ERROR),
            ("fileload-disk.img", file_chain_past_the_volume, test_damaged.file_entry(1, r"\BOOT\X.BIN"),
             BOOT_ERROR),
            ("fileload-disk.img", looping_directory, test_damaged.file_entry(1, r"\MANY\NOPE.BIN"),
             "No such file."),
        ]
        for fixture, damage, entry, message in cases:
            with self.subTest(damage=damage and damage.__name__, entry=entry[0]), Workdir() as w:
                disk = w.copy_fixture(fixture)
                if damage:
                    damage(disk)
                compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=255", "lastSelected=1", "entry1.flags=3",
                        "entry1.hideMask=0x0001", *entry)
                before = test_damaged.disk_digest(disk)
                with BochsMachine(w, disk) as m:
                    m.wait_for(lambda: self.hooked(m), "the menu")
                    self.press(m, KEY_ENTER)
                    m.wait_text(message)                  # (stops the machine)
                    self.assertFalse(m.menu_hooked())
                    m.resume()
                    self.press(m, KEY_SPACE)
                    m.wait_for(lambda: self.hooked(m), "the menu again")
                    self.assertNotIn("PAYLOAD", m.output())
                self.assertEqual(test_damaged.disk_digest(disk), before)

    @staticmethod
    def hooked(m):
        m.stop()
        hooked = m.menu_hooked()
        m.resume()
        return hooked

    @staticmethod
    def press(m, key):
        m.stop()
        m.put_key(key)
        m.resume()


if __name__ == "__main__":
    unittest.main()
