"""Conventional MBR program (blob 902): boots the active partition or says why not."""

import struct
import unittest

from bootlib import (SHIM_NO_EXTENSIONS, Machine, Workdir, install_conventional_mbr, make_floppy,
                     payload_sector, read_sectors, set_table_entry, write_sectors)

START = 4096                      # the partition of boot-blank.img, slot 0, active
TABLE = 0x07BE                    # the relocated table
# The disk's geometry as the BIOS reports it (16,128 sectors reachable through
# CHS); the entries' CHS fields agree with it.
BIOS_CYLINDERS, BIOS_HEADS, BIOS_SECTORS = 16, 16, 63
GEOMETRY = (BIOS_CYLINDERS, BIOS_HEADS, BIOS_SECTORS)
BEYOND_CHS = 16200                # a start the MBR reads with the extended services


def chs_bytes(lba):
    cylinder, rest = divmod(lba, BIOS_HEADS * BIOS_SECTORS)
    head, sector = divmod(rest, BIOS_SECTORS)
    return bytes([head, (sector + 1) | ((cylinder >> 2) & 0xC0), cylinder & 0xFF])


def set_start(disk, slot, lba):
    """Start LBA and start CHS of the entry in slot."""
    sector = bytearray(read_sectors(disk, 0))
    base = 0x1BE + 16 * slot
    sector[base + 1:base + 4] = chs_bytes(lba)
    sector[base + 8:base + 12] = struct.pack("<I", lba)
    write_sectors(disk, 0, bytes(sector))


def blank_disk(w, start=START):
    disk = w.copy_fixture("boot-blank.img")
    install_conventional_mbr(disk)
    set_start(disk, 0, start)
    return disk


def move_partition_to_slot(disk, slot):
    sector = bytearray(read_sectors(disk, 0))
    entry = sector[0x1BE:0x1CE]
    sector[0x1BE:0x1FE] = bytes(64)
    sector[0x1BE + 16 * slot:0x1CE + 16 * slot] = entry
    write_sectors(disk, 0, bytes(sector))


class ConventionalMbrTest(unittest.TestCase):
    def test_boots_the_active_partition(self):
        for slot, start in ((0, START), (2, START), (3, START), (1, BEYOND_CHS)):
            with self.subTest(slot=slot, start=start), Workdir() as w:
                disk = blank_disk(w, start)
                move_partition_to_slot(disk, slot)
                write_sectors(disk, start, payload_sector("ACTIVE"))
                with Machine(w, disk, geometry=GEOMETRY) as m:
                    report = m.wait_payload()
                self.assertEqual(report["id"], "ACTIVE")
                self.assertEqual((report["cs"], report["ip"], report["ss"], report["sp"]), (0, 0x7C00, 0, 0x7C00))
                self.assertEqual((report["ds"], report["si"], report["dx"] & 0xFF), (0, TABLE + 16 * slot, 0x80))

    def test_messages(self):
        def second_active(disk):
            set_table_entry(disk, 0, 2, status=0x80, type_=0x83, start=6000)

        def status_after(disk):
            set_table_entry(disk, 0, 3, status=0x01)

        def status_before(disk):
            move_partition_to_slot(disk, 1)
            set_table_entry(disk, 0, 0, status=0x7F)

        def no_signature(disk):
            write_sectors(disk, START, bytes(512))

        def fat32_without_signatures(disk):
            set_table_entry(disk, 0, 0, type_=0x0C)
            write_sectors(disk, START, bytes(512))
            write_sectors(disk, START + 6, bytes(512))

        cases = [
            (second_active, "Invalid partition table"),
            (status_after, "Invalid partition table"),
            (status_before, "Invalid partition table"),
            (no_signature, "Error loading operating system"),
            (fat32_without_signatures, "Missing operating system"),
        ]
        for damage, message in cases:
            with self.subTest(damage.__name__), Workdir() as w:
                disk = blank_disk(w)
                write_sectors(disk, START, payload_sector("NOTME"))
                damage(disk)
                with Machine(w, disk, geometry=GEOMETRY) as m:
                    m.wait_text(message)
                    self.assertFalse(m.payload_reported())

    def test_fat32_backup_boot_sector(self):
        for fat32_type in (0x0B, 0x0C):
            with self.subTest(type=fat32_type), Workdir() as w:
                disk = blank_disk(w)
                set_table_entry(disk, 0, 0, type_=fat32_type)
                write_sectors(disk, START, bytes(512))
                write_sectors(disk, START + 6, payload_sector("BACKUP"))
                entry_before = read_sectors(disk, 0)[0x1BE:0x1CE]
                with Machine(w, disk, geometry=GEOMETRY) as m:
                    report = m.wait_payload()
                    entry = m.memory(TABLE, 16)
                self.assertEqual((report["id"], report["si"]), ("BACKUP", TABLE))
                self.assertEqual(struct.unpack_from("<I", entry, 8)[0], START + 6)
                self.assertEqual(entry[2], entry_before[2] + 6)
                self.assertEqual(read_sectors(disk, 0)[0x1BE:0x1CE], entry_before)   # in memory only

    def test_no_active_partition_hands_over_to_the_next_device(self):
        with Workdir() as w:
            disk = blank_disk(w)
            set_table_entry(disk, 0, 0, status=0x00)
            write_sectors(disk, START, payload_sector("NOTME"))
            floppy = make_floppy(w.file("next.img"), boot_sector=payload_sector("NEXTDEV"))
            with Machine(w, disk, floppy=floppy, boot="ca", geometry=GEOMETRY) as m:
                self.assertEqual(m.wait_payload()["id"], "NEXTDEV")

    def test_read_errors(self):
        cases = [  # partition type, failing reads of the boot sector, what follows
            (0x83, 4, "ACTIVE"),                                  # the fifth attempt reads it
            (0x83, None, "Error loading operating system"),
            (0x0C, None, "BACKUP"),                               # FAT32: the backup boot sector
        ]
        for type_, failures, outcome in cases:
            with self.subTest(type=type_, failures=failures), Workdir() as w:
                disk = blank_disk(w)
                set_table_entry(disk, 0, 0, type_=type_)
                write_sectors(disk, START, payload_sector("ACTIVE"))
                write_sectors(disk, START + 6, payload_sector("BACKUP"))
                with Machine(w, disk, geometry=GEOMETRY, read_errors={START: failures}) as m:
                    if outcome.isupper():
                        self.assertEqual(m.wait_payload()["id"], outcome)
                    else:
                        m.wait_text(outcome)
                        self.assertFalse(m.payload_reported())

    def test_beyond_chs_without_extended_services(self):
        with Workdir() as w:
            disk = blank_disk(w, BEYOND_CHS)
            write_sectors(disk, BEYOND_CHS, payload_sector("NOTME"))
            shim = make_floppy(w.file("shim.img"), SHIM_NO_EXTENSIONS)
            with Machine(w, disk, floppy=shim, geometry=GEOMETRY) as m:
                m.wait_text("Error loading operating system")
                self.assertFalse(m.payload_reported())


if __name__ == "__main__":
    unittest.main()
