"""Boot actions: what the booted code receives, and what the loader writes to the disk."""

import contextlib
import struct
import unittest

from bootlib import (BOOT_ERROR, SHIM_LOAD_FILE, SHIM_LOG, Machine, Workdir, compose, install_payload,
                     make_floppy, payload_sector, read_sectors, set_table_entry, table_entry, write_sectors)

FAT32_START, NTFS_START, EXTENDED_START, FAT16_START, LINUX_START = 2048, 75776, 92160, 94208, 129024
RUN_LBA = 1000            # free sectors between the image and the first partition
ENTER = "ret"


@contextlib.contextmanager
def booted_entry_one(work, disk, *settings):
    """Composes a two-row menu without countdown on entry 1 with the given
    settings, boots it with Enter and yields (machine, payload report) while
    the payload holds the machine, so its memory can still be read."""
    compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=1", *settings)
    with Machine(work, disk) as m:
        m.wait_menu()
        m.send_key(ENTER)
        yield m, m.wait_payload()


class PartitionBootSectorTest(unittest.TestCase):
    """source 0: the partition's own boot sector at 0000:7C00."""

    def test_primary_and_logical_partitions(self):
        cases = [  # partition number, start, boot sector lba
            (0, FAT32_START),
            (1, NTFS_START),
            (4, FAT16_START),
            (5, LINUX_START),
        ]
        for number, start in cases:
            with self.subTest(partition=number), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                sector = bytearray(read_sectors(disk, start))
                sector[0x1C:0x20] = b"\xEE\xEE\xEE\xEE"     # hidden sectors: must be set by the loader
                install_payload(disk, start, f"PART{number}", sector=bytes(sector))
                compose(disk, "itemCount=2", "autoBoot=0", f"entry1.partitionNumber={number}",
                        "entry1.sectorCount=0", "entry1.bootType=4")   # both replaced for a boot sector
                with Machine(w, disk) as m:
                    m.wait_menu()
                    m.send_key(ENTER)
                    report = m.wait_payload()
                    hidden = struct.unpack("<I", m.memory(0x7C1C, 4))[0]
                    screen = m.screen_text()
                self.assertEqual(report["id"], f"PART{number}")
                self.assertEqual((report["cs"], report["ip"]), (0, 0x7C00))
                self.assertEqual(report["dx"], number << 8 | 0x80)
                self.assertEqual((report["si"], report["di"], report["ds"], report["es"]), (0, 0, 0, 0))
                self.assertEqual((report["ss"], report["sp"]), (0, 0x0600))
                self.assertEqual(hidden, start)
                self.assertIn(f"Booting from partition {number:02X}.", screen[0])

    def test_missing_partition_is_a_boot_error(self):
        # Partition 7 does not exist: nothing is loaded (LBA 0 would be the
        # loader itself), the boot error comes and a key brings the menu back.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=255", "entry1.partitionNumber=7")
            before = read_sectors(disk, 0)
            floppy = make_floppy(w.file("shim.img"), SHIM_LOG)
            with Machine(w, disk, floppy=floppy) as m:
                m.wait_menu()
                m.send_key(ENTER)
                m.wait_text(BOOT_ERROR)
                self.assertNotIn((0x42, 0), m.disk_calls())
                m.send_key("spc")
                m.wait_menu()
                self.assertFalse(m.payload_reported())
            self.assertEqual(read_sectors(disk, 0), before)


class BootTypeTest(unittest.TestCase):
    """source 2: a run of sectors, with the load address and set-up of each boot type."""

    def run_entry(self, w, disk, boot_type, partition, run_sectors, count=3, extra=()):
        for i, sector in enumerate(run_sectors):
            write_sectors(disk, RUN_LBA + i, sector)
        with booted_entry_one(w, disk, "entry1.source=2", f"entry1.bootType={boot_type}",
                              f"entry1.partitionNumber={partition}", f"entry1.lba={RUN_LBA}",
                              f"entry1.sectorCount={count}", *extra) as (_, report):
            return report

    def test_load_addresses_and_registers(self):
        cases = [  # bootType, cs, ip
            (0, 0x0000, 0x7C00), (1, 0x0000, 0x7C00), (2, 0x2000, 0x0000), (3, 0x2000, 0x0000),
            (5, 0x4000, 0x0100), (6, 0x0000, 0x7C00), (9, 0x0000, 0x7C00),
        ]
        for boot_type, cs, ip in cases:
            with self.subTest(bootType=boot_type), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                tail = bytes([0x5A]) * 512
                report = self.run_entry(w, disk, boot_type, 0x80, [payload_sector("RUN"), tail, tail])
                self.assertEqual((report["id"], report["cs"], report["ip"]), ("RUN", cs, ip))
                self.assertEqual(report["dx"], 0x8080)   # DH = the entry's partition number
                self.assertEqual((report["ss"], report["sp"], report["si"], report["di"]), (0, 0x600, 0, 0))

    def test_run_is_loaded_whole_across_chunks(self):
        # 130 sectors in chunks of 63: the last sector lands 65,024 bytes on.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            for i in range(1, 130):
                write_sectors(disk, RUN_LBA + i, bytes([i & 0xFF]) * 512)
            write_sectors(disk, RUN_LBA, payload_sector("LONG"))
            with booted_entry_one(w, disk, "entry1.source=2", "entry1.bootType=2", "entry1.partitionNumber=255",
                                  f"entry1.lba={RUN_LBA}", "entry1.sectorCount=130") as (m, report):
                self.assertEqual(report["id"], "LONG")
                loaded = m.memory(0x20000, 130 * 512)
                screen = m.screen_text()
            for i in range(1, 130):
                self.assertEqual(loaded[i * 512:(i + 1) * 512], bytes([i & 0xFF]) * 512, f"sector {i}")
            self.assertTrue(screen[0].rstrip().endswith("Booting from LBA 000003E8..."))   # a dot per chunk

    def test_boot_sector_type_gets_hidden_sectors_of_its_partition(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            write_sectors(disk, RUN_LBA, payload_sector("HID"))
            with booted_entry_one(w, disk, "entry1.source=2", "entry1.bootType=0", "entry1.partitionNumber=1",
                                  f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1") as (m, report):
                self.assertEqual(struct.unpack("<I", m.memory(0x7C1C, 4))[0], NTFS_START)

    def test_partition_table_copied_for_mbr_and_grldr_after_activation(self):
        for boot_type, table_address in ((1, 0x7C00 + 0x1BE), (2, 0x20000 + 0x1BE)):
            with self.subTest(bootType=boot_type), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                write_sectors(disk, RUN_LBA, payload_sector("TABLE"))
                with booted_entry_one(w, disk, "entry1.source=2", f"entry1.bootType={boot_type}",
                                      "entry1.partitionNumber=1", "entry1.flags=1",
                                      f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1") as (m, report):
                    table = m.memory(table_address, 64)
                on_disk = read_sectors(disk, 0)[0x1BE:0x1FE]
                self.assertEqual(table, on_disk)
                self.assertEqual([table[16 * i] for i in range(4)], [0x00, 0x80, 0x00, 0x00])

    def test_ntldr_gets_the_partition_boot_sector(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            write_sectors(disk, RUN_LBA, payload_sector("NTLDR"))
            with booted_entry_one(w, disk, "entry1.source=2", "entry1.bootType=3", "entry1.partitionNumber=1",
                                  f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1") as (m, report):
                self.assertEqual(report["cs"], 0x2000)
                boot_sector = m.memory(0x7C00, 512)
            expected = bytearray(read_sectors(disk, NTFS_START))
            expected[0x1C:0x20] = struct.pack("<I", NTFS_START)
            self.assertEqual(boot_sector, bytes(expected))

    def test_syslinux_patches(self):
        # A file whose first sector jumps short over a parameter block, with the
        # three patch sites present; the partition's parameter block replaces its own.
        sector = bytearray(payload_sector("SYSLX"))
        sector[0:2] = b"\xEB\x7E"                       # short jump to 0x80
        sector[0x80:0x83] = b"\xE9" + struct.pack("<h", 0x100 - 0x83)
        sector[0xE3:0xE6] = b"\xE8\x12\x34"
        sector[0x1FE:0x200] = b"\x00\x00"
        second = bytearray(512)
        second[0x173:0x176] = b"\xE8\x56\x78"           # 0x7F73
        second[0x194] = 0x74                            # 0x7F94
        for partition in (0, 0x80):
            with self.subTest(partition=partition), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                write_sectors(disk, RUN_LBA, bytes(sector) + bytes(second))
                with booted_entry_one(w, disk, "entry1.source=2", "entry1.bootType=4",
                                      f"entry1.partitionNumber={partition}", f"entry1.lba={RUN_LBA}",
                                      "entry1.sectorCount=2") as (m, report):
                    self.assertEqual(report["id"], "SYSLX")
                    loaded = m.memory(0x7C00, 1024)
                self.assertEqual(loaded[0xE3:0xE6], b"\x90\x90\x90")
                self.assertEqual(loaded[0x373:0x376], b"\x90\x90\x90")
                self.assertEqual(loaded[0x394], 0xEB)
                self.assertEqual(loaded[0x1FE:0x200], b"\x55\xAA")
                if partition == 0:
                    pbr = bytearray(read_sectors(disk, FAT32_START))
                    pbr[0x1C:0x20] = struct.pack("<I", FAT32_START)
                    n = pbr[1]
                    self.assertEqual(loaded[2:2 + n], bytes(pbr[2:2 + n]))
                else:
                    self.assertEqual(loaded[2:0x80], bytes(sector[2:0x80]))


class DiskWritesTest(unittest.TestCase):
    """Sector 0 and the EBRs after a boot."""

    def test_activate_and_hide(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            ebr_before = read_sectors(disk, EXTENDED_START)
            second_ebr = EXTENDED_START + table_entry(ebr_before, 1)[2]
            write_sectors(disk, RUN_LBA, payload_sector("HIDE"))
            set_table_entry(disk, 0, 0, status=0x80)
            set_table_entry(disk, 0, 2, status=0x7F)       # an extended slot keeps its status
            # Row 1 hides partitions 0 and 4 and activates partition 1; row 2 shows them again.
            rows = ["itemCount=3", "autoBoot=0",
                    "entry1.source=2", f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1", "entry1.partitionNumber=1",
                    "entry1.flags=3", "entry1.hideMask=0x0011",
                    "entry2.source=2", f"entry2.lba={RUN_LBA}", "entry2.sectorCount=1", "entry2.partitionNumber=5",
                    "entry2.flags=3", "entry2.hideMask=0x0000"]
            compose(disk, "defaultEntry=1", *rows)
            with Machine(w, disk) as m:
                m.wait_menu()
                m.send_key(ENTER)
                m.wait_payload()
                # The deepest path (menu, probes, EBR writes) kept to the loader's
                # 128-byte stack: the bytes below 0x0500 were never pushed to.
                self.assertEqual(m.memory(0x04F0, 16), bytes(16))
            mbr = read_sectors(disk, 0)
            self.assertEqual([table_entry(mbr, i)[:2] for i in range(4)],
                             [(0x00, 0x1B), (0x80, 0x07), (0x7F, 0x05), (0x00, 0x00)])
            self.assertEqual(table_entry(read_sectors(disk, EXTENDED_START), 0)[1], 0x14)
            self.assertEqual(read_sectors(disk, second_ebr), read_sectors(w.copy_fixture("boot-parts.img", "ref.img"),
                                                                          second_ebr))

            # Boot row 2 of the installed image: activate logical 5, hide nothing.
            compose(disk, "defaultEntry=2", *rows)       # stored again over the table the boot left
            with Machine(w, disk) as m:
                m.wait_menu()
                m.send_key(ENTER)
                m.wait_payload()
            mbr = read_sectors(disk, 0)
            self.assertEqual([table_entry(mbr, i)[:2] for i in range(4)],
                             [(0x00, 0x0B), (0x00, 0x07), (0x7F, 0x05), (0x00, 0x00)])
            self.assertEqual(table_entry(read_sectors(disk, EXTENDED_START), 0)[1], 0x04)

    def test_last_selected_written_back_only_when_it_should(self):
        cases = [  # defaultEntry, flags, sector 0 written
            (255, 0, True),
            (1, 0, False),
        ]
        for default, flags, written in cases:
            with self.subTest(defaultEntry=default), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                write_sectors(disk, RUN_LBA, payload_sector("ROW"))
                compose(disk, "itemCount=12", "heads=0x1FF", "sectorsPerTrack=0x7F", "autoBoot=1",
                        "timeoutTicks=1800", f"defaultEntry={default}", "lastSelected=1",
                        "entry2.source=2", f"entry2.lba={RUN_LBA}", "entry2.sectorCount=1", f"entry2.flags={flags}")
                before = read_sectors(disk, 0)
                with Machine(w, disk) as m:
                    m.wait_menu()
                    m.send_key("down")
                    m.send_key(ENTER)
                    m.wait_payload()
                after = read_sectors(disk, 0)
                if written:
                    self.assertEqual(after[0x31], 2)
                    # The stored settings (not the clamped, masked or counted-down ones), a clean
                    # packet; only hasExtensions (0x192) carries this start's value.
                    self.assertEqual(after[:0x31], before[:0x31])
                    self.assertEqual(after[0x32:0x192], before[0x32:0x192])
                    self.assertEqual(after[0x193:], before[0x193:])
                    # The sector as written back still belongs to its auxiliary part: the
                    # next start shows the menu on the row of the last boot.
                    with Machine(w, disk) as m:
                        m.wait_menu()
                        m.send_key(ENTER)
                        self.assertEqual(m.wait_payload()["id"], "ROW")
                else:
                    self.assertEqual(after, before)

    def test_failed_load_never_writes_foreign_settings(self):
        # Row 1 loads a run whose first sector arrives at 0x7C00 and whose second
        # sector lies past the end of the disk; row 2 then boots and writes sector 0.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            last = 128 * 2048 - 1
            write_sectors(disk, last, payload_sector("FOREIGN"))
            write_sectors(disk, RUN_LBA, payload_sector("ROW2"))
            compose(disk, "itemCount=3", "autoBoot=0", "defaultEntry=255", "lastSelected=1", "sectorsPerRead=1",
                    "entry1.source=2", f"entry1.lba={last}", "entry1.sectorCount=2",
                    "entry2.source=2", f"entry2.lba={RUN_LBA}", "entry2.sectorCount=1")
            before = read_sectors(disk, 0)
            with Machine(w, disk) as m:
                m.wait_menu()
                m.send_key(ENTER)
                m.wait_text(BOOT_ERROR)
                self.assertTrue(m.screen_contains(f"Booting from LBA {last:08X}."))
                m.send_key("spc")
                m.wait_menu()
                m.send_key("down")
                m.send_key(ENTER)
                self.assertEqual(m.wait_payload()["id"], "ROW2")
            after = read_sectors(disk, 0)
            self.assertEqual(after[:0x31], before[:0x31])
            self.assertEqual(after[0x31], 2)

    def test_next_device_row(self):
        # The menu's last row calls INT 18h (here: the floppy boots) before anything is
        # read or written; a stored itemCount outside 2..9 counts as the rows shown.
        cases = [  # stored itemCount, starting row, what boots
            (3, 3, "NEXTDEV"), (12, 9, "NEXTDEV"), (1, 1, "ROW1"),
        ]
        for item_count, row, expected in cases:
            with self.subTest(itemCount=item_count, row=row), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                write_sectors(disk, RUN_LBA, payload_sector("ROW1"))
                next_device = make_floppy(w.file("next.img"), boot_sector=payload_sector("NEXTDEV"))
                compose(disk, f"itemCount={item_count}", "autoBoot=0", f"defaultEntry={row}", "lastSelected=1",
                        "entry1.source=2", f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1")
                before = read_sectors(disk, 0, 64)
                with Machine(w, disk, floppy=next_device, boot="ca") as m:
                    m.wait_menu()
                    m.send_key(ENTER)
                    report = m.wait_payload()
                self.assertEqual(report["id"], expected)
                if expected == "NEXTDEV":
                    self.assertEqual(report["dx"] & 0xFF, 0x00)
                self.assertEqual(read_sectors(disk, 0, 64), before)

    def test_whole_image_loaded_by_another_loader(self):
        # The image file starts from a floppy: nothing is read for the loader's
        # own sake and nothing is written, whatever the entry's flags say.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            write_sectors(disk, RUN_LBA, payload_sector("CHAINED"))
            image = w.file("image.bin")
            compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=255", "entry1.source=2",
                    f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1", "entry1.flags=3", "entry1.hideMask=0xFFFF",
                    "entry1.partitionNumber=1", file=image)
            clean = w.copy_fixture("boot-parts.img", "clean.img")
            write_sectors(clean, RUN_LBA, payload_sector("CHAINED"))
            with open(image, "rb") as f:
                floppy = make_floppy(w.file("floppy.img"), SHIM_LOAD_FILE | SHIM_LOG, f.read())
            with Machine(w, clean, floppy=floppy) as m:
                m.wait_menu()
                self.assertEqual(m.disk_calls(), [(0x41, None)])     # the extension check only
                m.send_key(ENTER)
                self.assertEqual(m.wait_payload()["id"], "CHAINED")
                calls = m.disk_calls()
            self.assertEqual(calls, [(0x41, None), (0x42, RUN_LBA)])
            reference = w.copy_fixture("boot-parts.img", "reference.img")
            write_sectors(reference, RUN_LBA, payload_sector("CHAINED"))
            self.assertEqual(read_sectors(clean, 0, 2048), read_sectors(reference, 0, 2048))


class ChainWalkTest(unittest.TestCase):
    """Broken EBR chains end the walk as if the chain ended there."""

    def broken_disk(self, w, damage):
        disk = w.copy_fixture("boot-parts.img")
        second_ebr = EXTENDED_START + table_entry(read_sectors(disk, EXTENDED_START), 1)[2]
        if damage == "loop":          # the second EBR links to itself
            set_table_entry(disk, second_ebr, 1, type_=0x05, start=second_ebr - EXTENDED_START)
        else:                         # the first EBR's first entry is a link to itself
            set_table_entry(disk, EXTENDED_START, 0, type_=0x05, start=0)
        return disk

    def test_find_partition_in_a_looping_chain(self):
        # Partition 6 does not exist: the walk must not count the revisited EBR
        # as a new partition (that would boot partition 5's sector).
        for damage, partition in (("loop", 6), ("self link", 4)):
            with self.subTest(damage), Workdir() as w:
                disk = self.broken_disk(w, damage)
                install_payload(disk, LINUX_START, "PART5", whole=True)
                install_payload(disk, FAT16_START, "PART4")
                compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=1", f"entry1.partitionNumber={partition}")
                floppy = make_floppy(w.file("shim.img"), SHIM_LOG)
                with Machine(w, disk, floppy=floppy) as m:
                    m.wait_menu()
                    m.send_key(ENTER)
                    m.wait_text(BOOT_ERROR)     # not found: nothing is booted
                    self.assertFalse(m.payload_reported())

    def test_hiding_ends_on_a_looping_chain(self):
        for damage in ("loop", "self link"):
            with self.subTest(damage), Workdir() as w:
                disk = self.broken_disk(w, damage)
                write_sectors(disk, RUN_LBA, payload_sector("RUN"))
                with booted_entry_one(w, disk, "entry1.source=2", f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1",
                                      "entry1.flags=2", "entry1.hideMask=0x0001") as (m, report):
                    self.assertEqual(report["id"], "RUN")
                self.assertEqual(table_entry(read_sectors(disk, 0), 0)[1], 0x1B)


class BootErrorTest(unittest.TestCase):
    def test_error_endings_return_to_a_fresh_menu(self):
        cases = [  # entry settings, text after "Booting from "
            (["entry1.source=2", "entry1.lba=5000", "entry1.sectorCount=0"], "LBA 00001388"),
            (["entry1.source=2", f"entry1.lba={128 * 2048}", "entry1.sectorCount=1"], "LBA 00040000"),
            (["entry1.source=1", "entry1.partitionNumber=5", "entry1.fileName=BOOT/GRLDR"],
             "file BOOT/GRLDR on partition 05"),
            # 9,999 sectors from 0000:7C00 would run over the end of conventional memory.
            (["entry1.source=2", "entry1.lba=4000", "entry1.sectorCount=9999"], "LBA 00000FA0"),
        ]
        for settings, text in cases:
            with self.subTest(text=text), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=1000", "defaultEntry=1", *settings)
                before = read_sectors(disk, 0)
                with Machine(w, disk) as m:
                    m.wait_menu()
                    m.send_key(ENTER)
                    m.wait_text(BOOT_ERROR)
                    self.assertTrue(m.screen_contains("Booting from " + text))
                    m.send_key("spc")
                    m.wait_menu()
                    # A fresh cycle: the countdown runs again from the stored value.
                    self.assertEqual(m.memory(0x627, 1), b"\x01")
                    self.assertGreater(struct.unpack("<H", m.memory(0x628, 2))[0], 900)
                self.assertEqual(read_sectors(disk, 0), before)


if __name__ == "__main__":
    unittest.main()
