"""Damaged disks: every boot that cannot succeed ends with its message and the
menu again, within a bounded number of reads, without writing to the disk and
without touching memory at or above the load bound (the EBDA).

The disks are the fixtures made by the real tools (make-boot.sh,
make-fileload.sh), damaged here by writing bytes into a private copy; the NTFS
files with damaged records are made damaged by make-fileload.sh.
"""

import hashlib
import os
import struct
import sys
import unittest

from bootlib import (BOOT_ERROR, SHIM_LOAD_FILE, SHIM_LOG, Machine, Workdir, compose, install_conventional_mbr,
                     make_floppy, payload_sector, read_sectors, set_table_entry, table_entry, write_sectors)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fileload_check import Fat  # noqa: E402  (the fixture's own FAT reader)

NO_SUCH_FILE = "No such file."
BDA_EBDA_SEGMENT = 0x40E
ENTER = "ret"

# boot-parts.img
FAT32_START, EXTENDED_START, LINUX_START = 2048, 92160, 129024
PARTS_SECTORS = 128 * 2048
RUN_LBA = 1000

# fileload-disk.img
FILE_DISK = "fileload-disk.img"
FL_FAT16, FL_FAT32, FL_NTFS = 0, 1, 2
FL_STARTS = {FL_FAT16: 2048, FL_FAT32: 67584}


def disk_digest(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def file_entry(partition, path):
    return [f"entry1.partitionNumber={partition}", "entry1.source=1", "entry1.bootType=0",
            f"entry1.fileName={path}"]


class FatOnDisk:
    """The FAT volume of fileload-disk.img's slot `partition` inside a disk copy,
    with the byte positions needed to damage it."""

    def __init__(self, disk, partition):
        self.disk = disk
        self.base = FL_STARTS[partition] * 512
        self.fat = Fat(disk, self.base)
        f = self.fat
        total = struct.unpack_from("<H", f.data, 0x13)[0] or struct.unpack_from("<I", f.data, 0x20)[0]
        self.limit = (total - f.data_start) // f.spc + 2      # no cluster number reaches it
        self.entry_size = 4 if f.fat32 else 2

    def write(self, offset, data):
        with open(self.disk, "r+b") as out:
            out.seek(self.base + offset)
            out.write(data)

    def set_next(self, cluster, value):
        self.write(self.fat.reserved * self.fat.bps + cluster * self.entry_size,
                   value.to_bytes(self.entry_size, "little"))

    def cluster_offset(self, cluster):
        return ((cluster - 2) * self.fat.spc + self.fat.data_start) * self.fat.bps

    def cluster_lbas(self, cluster):
        first = (self.base + self.cluster_offset(cluster)) // 512
        return range(first, first + self.fat.spc * self.fat.bps // 512)

    def data_start_lba(self):
        return (self.base + self.fat.data_start * self.fat.bps) // 512

    def entry_offset(self, directory_cluster, name):
        """Offset in the volume of the 32-byte entry `name` (8.3, e.g. 'BOOT') in a directory."""
        base, _, ext = name.partition(".")
        wanted = (base.ljust(8) + ext.ljust(3)).encode()
        if directory_cluster == 0 and not self.fat.fat32:
            starts = [self.fat.root_start * self.fat.bps + i * 32 for i in range(self.fat.root_entries)]
        else:
            starts = [self.cluster_offset(c) + i for c in self.fat.chain(directory_cluster or self.fat.root_cluster)
                      for i in range(0, self.fat.spc * self.fat.bps, 32)]
        for start in starts:
            if self.fat.data[start:start + 11] == wanted:
                return start
        raise AssertionError(f"{name} not in the fixture's directory")

    def no_end_marks(self, cluster):
        """Free entries of a directory cluster become deleted ones: the search must go on."""
        offset = self.cluster_offset(cluster)
        with open(self.disk, "r+b") as out:
            for i in range(0, self.fat.spc * self.fat.bps, 32):
                out.seek(self.base + offset + i)
                if out.read(1) == b"\x00":
                    out.seek(self.base + offset + i)
                    out.write(b"\xE5" + b"\x00" * 31)


class DamageCase(unittest.TestCase):
    def boot_fails(self, w, disk, settings, message, shim=True):
        """Composes entry 1 with the settings (a boot that, had it worked, would
        hide, activate and write sector 0), boots it with Enter and waits for
        the message. Checks that a key brings the menu back, that nothing ran,
        that the disk is unchanged and that memory from the EBDA to 0xA0000 is
        as it was. Returns (screen with the message, INT 13h calls after the
        hand-over to the loader)."""
        compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=255", "lastSelected=1", "entry1.flags=3",
                "entry1.hideMask=0x0001", *settings)
        before = disk_digest(disk)
        floppy = make_floppy(w.file("shim.img"), SHIM_LOG) if shim else None
        with Machine(w, disk, floppy=floppy) as m:
            m.wait_menu()
            bound = (struct.unpack("<H", m.memory(BDA_EBDA_SEGMENT, 2))[0] or 0xA000) * 16
            high = m.memory(bound, 0xA0000 - bound)
            m.send_key(ENTER)
            m.wait_text(message)
            screen = m.screen_text()
            high_after = m.memory(bound, 0xA0000 - bound)
            calls = m.disk_calls()
            m.send_key("spc")
            m.wait_menu()
            m.wait_for(lambda: not m.screen_contains(message), what="the menu instead of the message")
            self.assertNotIn("PAYLOAD", m.debug_output())
        self.assertEqual(high_after, high, "memory at or above the load bound changed")
        self.assertEqual(disk_digest(disk), before, "the disk was written")
        return screen, calls


class PartitionDamageTest(DamageCase):
    def test_missing_partition_of_a_boot_sector_entry(self):
        # Each used to boot LBA 0 (the loader itself, patched as a boot sector).
        cases = [  # damage, partition number
            ("no such number", 7),
            ("empty slot", 3),
            ("looping chain", 6),
            ("link past the disk's end", 6),
        ]
        for damage, number in cases:
            with self.subTest(damage), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                second_ebr = EXTENDED_START + table_entry(read_sectors(disk, EXTENDED_START), 1)[2]
                if damage == "looping chain":
                    set_table_entry(disk, second_ebr, 1, type_=0x05, start=second_ebr - EXTENDED_START)
                elif damage == "link past the disk's end":
                    set_table_entry(disk, second_ebr, 1, type_=0x05, start=PARTS_SECTORS)
                screen, calls = self.boot_fails(w, disk, [f"entry1.partitionNumber={number}"], BOOT_ERROR)
                self.assertEqual(screen[0].rstrip(), f"Booting from partition {number:02X}")
                self.assertNotIn((0x42, 0), calls)
                self.assertLessEqual(len(calls), 2 + 3)       # extension check, aux part, at most 3 EBRs

    def test_boot_sector_without_signature(self):
        for number, start in ((5, LINUX_START), (0, FAT32_START)):   # never formatted; signature wiped
            with self.subTest(partition=number), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                sector = bytearray(payload_sector("NOSIG"))
                sector[510:512] = b"\0\0"
                if number == 0:
                    write_sectors(disk, start, bytes(sector))
                screen, _ = self.boot_fails(w, disk, [f"entry1.partitionNumber={number}"], BOOT_ERROR, shim=False)
                self.assertEqual(screen[0].rstrip(), f"Booting from partition {number:02X}.")

    def test_run_of_sectors_loads_without_signature(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            sector = bytearray(payload_sector("RAW"))
            sector[510:512] = b"\0\0"
            write_sectors(disk, RUN_LBA, bytes(sector))
            compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=1", "entry1.source=2",
                    f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1", "entry1.partitionNumber=255")
            with Machine(w, disk) as m:
                m.wait_menu()
                m.send_key(ENTER)
                self.assertEqual(m.wait_payload()["id"], "RAW")


class NtfsDamageTest(DamageCase):
    def test_damaged_data_attributes_are_a_boot_error(self):
        cases = [
            r"\BAD\RUN0.BIN",       # a run of length 0: used to count as loaded, with nothing read
            r"\BAD\RUNLONG.BIN",    # the runs map more clusters than the attribute has
            r"\BAD\RUNPAST.BIN",    # the run's fields reach past the attribute's end
            r"\BAD\ATTRPAST.BIN",   # the attribute reaches past its record
            r"\BAD\WRAP.BIN",       # a resident value whose length wraps
        ]
        for path in cases:
            with self.subTest(path=path), Workdir() as w:
                disk = w.copy_fixture(FILE_DISK)
                screen, _ = self.boot_fails(w, disk, file_entry(FL_NTFS, path), BOOT_ERROR)
                self.assertEqual(screen[0].rstrip(), f"Booting from file {path} on partition 02")


class FatDamageTest(DamageCase):
    def test_cluster_size_not_a_power_of_two(self):
        for partition, value in ((FL_FAT32, 3), (FL_FAT16, 6), (FL_FAT32, 0)):
            with self.subTest(partition=partition, sectors_per_cluster=value), Workdir() as w:
                disk = w.copy_fixture(FILE_DISK)
                FatOnDisk(disk, partition).write(0x0D, bytes([value]))
                self.boot_fails(w, disk, file_entry(partition, r"\BOOT\X.BIN"), BOOT_ERROR)

    def test_broken_file_chain_fails_before_a_data_read(self):
        # The chain is walked before the data is read: a link just past the
        # volume's last cluster (into the next partition) or one back into the
        # chain ends the boot without reading a single data sector.
        cases = [  # damage, (the cluster whose link changes, its new link)
            ("leaves the volume", lambda chain, vol: (chain[1], vol.limit)),
            ("back to the first cluster", lambda chain, vol: (chain[-1], chain[0])),
            ("back into the middle", lambda chain, vol: (chain[-1], chain[5])),
        ]
        for damage, link in cases:
            with self.subTest(damage), Workdir() as w:
                disk = w.copy_fixture(FILE_DISK)
                vol = FatOnDisk(disk, FL_FAT32)
                chain = vol.fat.chain(vol.fat.lookup("BOOT/X.BIN"))
                vol.set_next(*link(chain, vol))
                _, calls = self.boot_fails(w, disk, file_entry(FL_FAT32, r"\BOOT\X.BIN"), BOOT_ERROR)
                data = {lba for c in chain for lba in vol.cluster_lbas(c)}
                self.assertFalse([lba for _, lba in calls if lba in data], "a data sector of the file was read")

    def test_directory_entry_pointing_past_the_volume(self):
        with Workdir() as w:
            disk = w.copy_fixture(FILE_DISK)
            vol = FatOnDisk(disk, FL_FAT32)
            entry = vol.entry_offset(0, "BOOT")
            cluster = vol.limit + 100
            vol.write(entry + 20, struct.pack("<H", cluster >> 16))
            vol.write(entry + 26, struct.pack("<H", cluster & 0xFFFF))
            self.boot_fails(w, disk, file_entry(FL_FAT32, r"\BOOT\X.BIN"), NO_SUCH_FILE)

    def test_looping_directory_chain_ends_at_once(self):
        # \MANY spans several clusters; its last links back to its first and no
        # entry marks the directory's end, so only the cycle check can end the search.
        with Workdir() as w:
            disk = w.copy_fixture(FILE_DISK)
            vol = FatOnDisk(disk, FL_FAT32)
            chain = vol.fat.chain(vol.fat.lookup("MANY"))
            self.assertGreaterEqual(len(chain), 3)
            for c in chain:
                vol.no_end_marks(c)
            vol.set_next(chain[-1], chain[0])
            _, calls = self.boot_fails(w, disk, file_entry(FL_FAT32, r"\MANY\NOPE.BIN"), NO_SUCH_FILE)
            directory = {lba for c in chain for lba in vol.cluster_lbas(c)}
            reads = [lba for _, lba in calls if lba in directory]
            self.assertLessEqual(len(reads), 3 * len(chain))

    def test_directory_search_stops_at_two_mebibytes(self):
        # \BOOT (2 KiB clusters) continued through 1,100 more clusters of deleted
        # entries: a chain that ends, but only after 2.2 MiB of directory.
        with Workdir() as w:
            disk = w.copy_fixture(FILE_DISK)
            vol = FatOnDisk(disk, FL_FAT16)
            first = vol.fat.lookup("BOOT")
            self.assertEqual(vol.fat.chain(first), [first])
            extra = list(range(vol.limit - 1100, vol.limit))
            vol.no_end_marks(first)
            deleted = (b"\xE5" + b"\x00" * 31) * (vol.fat.spc * vol.fat.bps // 32)
            for c in extra:
                vol.write(vol.cluster_offset(c), deleted)
            for a, b in zip([first] + extra, extra + [0xFFFF]):
                vol.set_next(a, b)
            _, calls = self.boot_fails(w, disk, file_entry(FL_FAT16, r"\BOOT\NOPE.BIN"), NO_SUCH_FILE)
            directory_reads = [lba for _, lba in calls if lba is not None and lba >= vol.data_start_lba()]
            cluster_sectors = vol.fat.spc * vol.fat.bps // 512
            self.assertEqual(len(directory_reads), 2 * 1024 * 1024 // 512 // cluster_sectors)


class ForeignSectorZeroTest(unittest.TestCase):
    """Another loader runs only the first sector of a saved image file: the
    disk's sector 0 is not the sector the loader started from, so nothing is written."""

    def test_first_sector_only_chain_load_writes_nothing(self):
        for disk_sector0 in ("other loader", "table changed since"):
            with self.subTest(disk_sector0), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                write_sectors(disk, RUN_LBA, payload_sector("CHAINED"))
                image = w.file("image.bin")
                compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=255", "lastSelected=1",
                        "entry1.source=2", f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1", "entry1.flags=3",
                        "entry1.hideMask=0x0011", "entry1.partitionNumber=1", file=image)
                if disk_sector0 == "other loader":
                    install_conventional_mbr(disk)
                else:
                    set_table_entry(disk, 0, 3, type_=0x83, start=PARTS_SECTORS - 2048)
                before = disk_digest(disk)
                with open(image, "rb") as f:
                    first_sector = f.read(512)
                floppy = make_floppy(w.file("floppy.img"), SHIM_LOAD_FILE | SHIM_LOG, first_sector)
                with Machine(w, disk, floppy=floppy) as m:
                    m.wait_menu()
                    m.send_key(ENTER)
                    self.assertEqual(m.wait_payload()["id"], "CHAINED")
                    calls = m.disk_calls()
                self.assertNotIn(0x43, [function for function, _ in calls])
                self.assertNotIn(0x03, [function for function, _ in calls])
                self.assertEqual(disk_digest(disk), before)

    def test_first_sector_of_another_configuration_stops(self):
        # A saved image's first sector over a disk whose installed menu is
        # another: the auxiliary part is the loader's but not that sector's.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            write_sectors(disk, RUN_LBA, payload_sector("CHAINED"))
            row = ["entry1.source=2", f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1", "entry1.partitionNumber=255"]
            compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=0", *row)
            image = w.file("image.bin")
            compose(w.copy_fixture("boot-parts.img", "scratch.img"), "itemCount=3", "autoBoot=1", "timeoutTicks=0",
                    *row, file=image)
            before = disk_digest(disk)
            with open(image, "rb") as f:
                floppy = make_floppy(w.file("floppy.img"), SHIM_LOAD_FILE, f.read(512))
            with Machine(w, disk, floppy=floppy) as m:
                m.wait_text(BOOT_ERROR)
                self.assertFalse(m.menu_hooked())
                self.assertFalse(m.payload_reported())
            self.assertEqual(disk_digest(disk), before)

    def test_first_sector_only_without_this_loaders_auxiliary_part(self):
        # On a disk whose auxLba holds something else, the start ends with the
        # boot error instead of running those sectors as the loader's code.
        with Workdir() as w:
            disk = w.copy_fixture("boot-blank.img")
            image = w.file("image.bin")
            compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=0", "defaultEntry=255", file=image)
            with open(image, "rb") as f:
                first_sector = f.read(512)
            aux_lba = struct.unpack_from("<Q", first_sector, 0x1B)[0]
            write_sectors(disk, aux_lba, bytes(30 * 512))
            before = disk_digest(disk)
            floppy = make_floppy(w.file("floppy.img"), SHIM_LOAD_FILE, first_sector)
            with Machine(w, disk, floppy=floppy) as m:
                m.wait_text(BOOT_ERROR)
                self.assertFalse(m.menu_hooked())
            self.assertEqual(disk_digest(disk), before)


if __name__ == "__main__":
    unittest.main()
