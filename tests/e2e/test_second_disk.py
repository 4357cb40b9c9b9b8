"""Entries that boot from the second BIOS disk (hd1), with and without the drive swap.

Both disks are copies of boot-parts.img with their own disk signatures. The
booted code is the payload variant that also reads sector 0 of drives 0x80 and
0x81 and leaves the low word of each one's disk signature in memory: with the
swap, drive 0x80 must read hd1's sector 0 and drive 0x81 the loader's disk.
"""

import struct
import subprocess
import unittest

from bootlib import (BOOT_ERROR, SECTOR, Machine, Workdir, compose, payload_bytes, read_sectors, table_entry,
                     write_sectors)

FAT32_START, EXTENDED_START, FAT16_START = 2048, 92160, 94208
HD0_MARK, HD1_MARK = 0xA0A0, 0xB1B1
ON_HD1, SWAP, ACTIVATE, HIDE = 1 << 2, 0x20, 0x01, 0x02
INT13_VECTOR, BIOS_MEMORY_KB = 0x13 * 4, 0x413
PROBE_RESULTS, PROBE_BYTES = 0x0700, 8
ENTER = "ret"
LAST_SELECTED, HAS_EXTENSIONS = 0x031, 0x192


def set_signature(disk, mark):
    sector = bytearray(read_sectors(disk, 0))
    sector[0x1B8:0x1BC] = struct.pack("<I", 0x5D150000 | mark)
    write_sectors(disk, 0, bytes(sector))


def probe_payload(ident):
    sector = payload_bytes("payload_drives.bin")
    sector[0x1B0:0x1B8] = ident.encode().ljust(8, b"_")[:8]
    return bytes(sector)


def drive_marks(results):
    """(drive 0x80's mark, drive 0x81's mark) from the probe's results; None
    for a drive whose sector 0 could not be read."""
    sig0, status0, sig1, status1 = struct.unpack("<HHHH", results)
    return (sig0 if status0 == 0 else None, sig1 if status1 == 0 else None)


def two_disks(w):
    hd0 = w.copy_fixture("boot-parts.img", "hd0.img")
    hd1 = w.copy_fixture("boot-parts.img", "hd1.img")
    set_signature(hd0, HD0_MARK)
    set_signature(hd1, HD1_MARK)
    return hd0, hd1


def put_file_on_fat32(disk, name, data, work):
    path = work.file(name)
    with open(path, "wb") as f:
        f.write(data)
    subprocess.run(["mcopy", "-o", "-i", f"{disk}@@{FAT32_START * SECTOR}", path, "::/" + name], check=True)


class SecondDiskTest(unittest.TestCase):
    def boot(self, w, hd0, hd1, *entry):
        """Boots entry 1 of a two-row menu on hd0; returns the payload's report,
        what drives 0x80 and 0x81 read as sector 0, the BIOS memory size and the
        INT 13h vector as the booted code found them, and that vector while the
        menu ran."""
        compose(hd0, "itemCount=2", "autoBoot=0", "defaultEntry=1", *entry)
        with Machine(w, hd0, extra_disks=[hd1]) as m:
            m.wait_menu()
            menu_vector = struct.unpack("<HH", m.memory(INT13_VECTOR, 4))
            m.send_key(ENTER)
            report = m.wait_payload()
            marks = drive_marks(m.memory(PROBE_RESULTS, PROBE_BYTES))
            memory_kb = struct.unpack("<H", m.memory(BIOS_MEMORY_KB, 2))[0]
            vector = struct.unpack("<HH", m.memory(INT13_VECTOR, 4))
        return report, marks, memory_kb, vector, menu_vector

    def test_partition_logical_partition_and_file_with_and_without_swap(self):
        cases = [  # what, entry fields, where the payload goes (lba or file), partition number
            ("primary", ["entry1.partitionNumber=0"], FAT32_START, 0),
            ("logical", ["entry1.partitionNumber=4"], FAT16_START, 4),
            ("fat32 file", ["entry1.partitionNumber=0", "entry1.source=1", "entry1.fileName=BOOT.BIN"], None, 0),
        ]
        for what, fields, lba, number in cases:
            memory = {}
            for swap in (False, True):
                with self.subTest(what=what, swap=swap), Workdir() as w:
                    hd0, hd1 = two_disks(w)
                    ident = f"HD1P{number}"
                    if lba is None:
                        put_file_on_fat32(hd1, "BOOT.BIN", probe_payload(ident), w)
                    else:
                        write_sectors(hd1, lba, probe_payload(ident))
                    flags = ON_HD1 | (SWAP if swap else 0)
                    report, marks, memory_kb, vector, menu_vector = self.boot(w, hd0, hd1, f"entry1.flags={flags}", *fields)
                    self.assertEqual(report["id"], ident)
                    self.assertEqual(report["dx"], number << 8 | (0x80 if swap else 0x81))
                    drive80, drive81 = (HD1_MARK, HD0_MARK) if swap else (HD0_MARK, HD1_MARK)
                    self.assertEqual(marks, (drive80, drive81))
                    memory[swap] = memory_kb
                    # the hook sits in the kilobyte taken from the top of memory
                    self.assertEqual(vector, (0, memory_kb * 64) if swap else menu_vector)
            if len(memory) == 2:   # (both boots reached the payload)
                self.assertEqual(memory[False] - memory[True], 1, what)

    def test_activate_and_hide_change_the_chosen_disks_own_tables(self):
        # With "the row of the last boot" the boot disk is written for the new
        # row, and for nothing else: hd1's flags never act on its table.
        cases = [  # what, menu fields, keys before Enter
            ("fixed default", ["itemCount=2", "defaultEntry=1"], []),
            ("last boot's row", ["itemCount=3", "defaultEntry=255", "lastSelected=2"], ["up"]),
        ]
        for what, menu, keys in cases:
            with self.subTest(what=what), Workdir() as w:
                hd0, hd1 = two_disks(w)
                write_sectors(hd1, 75776, probe_payload("HD1P1"))
                compose(hd0, *menu, "autoBoot=0", "entry1.partitionNumber=1",
                        f"entry1.flags={ON_HD1 | ACTIVATE | HIDE}", "entry1.hideMask=0x10")
                hd0_before = read_sectors(hd0, 0)
                hd0_ebr_before = read_sectors(hd0, EXTENDED_START)
                with Machine(w, hd0, extra_disks=[hd1]) as m:
                    m.wait_menu()
                    for key in keys:
                        m.send_key(key)
                    m.send_key(ENTER)
                    report = m.wait_payload()
                self.assertEqual(report["dx"], 0x0181)
                hd1_after = read_sectors(hd1, 0)
                self.assertEqual([table_entry(hd1_after, slot)[0] for slot in range(4)], [0, 0x80, 0, 0])
                # partition 4, the small FAT16 (its probed type 0x04) hidden
                self.assertEqual(table_entry(read_sectors(hd1, EXTENDED_START), 0)[1], 0x14)
                # the boot disk keeps its table and its logical partition; only the row may change
                hd0_expected = bytearray(hd0_before)
                if keys:   # written for the row, with what the loader learnt of the BIOS
                    hd0_expected[LAST_SELECTED] = 1
                    hd0_expected[HAS_EXTENSIONS] = 1
                self.assertEqual(read_sectors(hd0, 0), bytes(hd0_expected))
                self.assertEqual(read_sectors(hd0, EXTENDED_START), hd0_ebr_before)

    def test_a_gpt_disks_protective_table_is_never_changed(self):
        # A run of sectors on a GPT second disk, asking to hide and activate:
        # the flags are dropped there, as on a GPT boot disk.
        with Workdir() as w:
            hd0 = w.copy_fixture("boot-parts.img", "hd0.img")
            hd1 = w.copy_fixture("gpt-parts.img", "hd1.img")
            write_sectors(hd1, 2048, probe_payload("GPTRUN"))
            compose(hd0, "itemCount=2", "autoBoot=0", "defaultEntry=1", "entry1.source=2", "entry1.lba=2048",
                    "entry1.sectorCount=1", f"entry1.flags={ON_HD1 | ACTIVATE | HIDE}", "entry1.hideMask=0x1")
            hd1_before = read_sectors(hd1, 0)
            with Machine(w, hd0, extra_disks=[hd1]) as m:
                m.wait_menu()
                m.send_key(ENTER)
                report = m.wait_payload()
            self.assertEqual(report["id"], "GPTRUN")
            self.assertEqual(read_sectors(hd1, 0), hd1_before)

    def test_failed_boots_give_the_boot_error_and_the_menu_again(self):
        # A missing hd1, and a partition hd1 does not have after the swap's
        # kilobyte was set aside: the memory and the INT 13h vector stay.
        cases = [  # hd1 attached, partition, swap
            (False, 0, False),
            (False, 0, True),
            (True, 7, True),
        ]
        for attached, number, swap in cases:
            with self.subTest(attached=attached, swap=swap), Workdir() as w:
                hd0, hd1 = two_disks(w)
                compose(hd0, "itemCount=2", "autoBoot=0", "defaultEntry=1", f"entry1.partitionNumber={number}",
                        f"entry1.flags={ON_HD1 | (SWAP if swap else 0)}")
                hd1_before = read_sectors(hd1, 0)
                with Machine(w, hd0, extra_disks=[hd1] if attached else []) as m:
                    m.wait_menu()
                    memory_kb = m.memory(BIOS_MEMORY_KB, 2)
                    vector = m.memory(INT13_VECTOR, 4)
                    m.send_key(ENTER)
                    m.wait_text(BOOT_ERROR)
                    m.send_key("spc")
                    m.wait_menu()
                    self.assertFalse(m.payload_reported())
                    self.assertEqual(m.memory(BIOS_MEMORY_KB, 2), memory_kb)
                    self.assertEqual(m.memory(INT13_VECTOR, 4), vector)
                self.assertEqual(read_sectors(hd1, 0), hd1_before)


if __name__ == "__main__":
    unittest.main()
