"""Booting a file: the FAT16, FAT32 and NTFS readers under SeaBIOS.

The disk is tests/fixtures/make-fileload.sh's fileload-disk.img: FAT16 in slot
0, FAT32 in slot 1, NTFS in slots 2 and 3 (see that script for every file). A payload
that arrives whole reports "TOLVIN-PAYLOAD <tag> at <address> OK" on port 0xE9
(tests/e2e/fileload_payload.asm); a byte missing, doubled or out of order makes
it report BAD.
"""

import os
import re
import struct
import unittest

from bootlib import BOOT_ERROR, Machine, Workdir, compose, env_path, make_floppy, SHIM_NO_EXTENSIONS

FAT16, FAT32, NTFS, NTFS_SMALL_CLUSTERS = 0, 1, 2, 3
DISK = "fileload-disk.img"
NO_SUCH_FILE = "No such file."
BDA_EBDA_SEGMENT = 0x40E
CANARY = b"CANARY-OVERRUN!!"
LOAD_ADDRESS = {0: 0x7C00, 2: 0x20000, 5: 0x40100}   # by bootType

REPORT = re.compile(r"TOLVIN-PAYLOAD (.{8}) at ([0-9A-F]{8}) (OK|BAD)\n")


def root_key_name():
    with open(os.path.join(env_path("TOLVIN_FIXTURES"), "fileload-ntfs-rootkey.txt")) as f:
        return f.read().strip()


def entry(partition, path, boot_type=0):
    return [f"entry1.partitionNumber={partition}", "entry1.source=1",
            f"entry1.bootType={boot_type}", f"entry1.fileName={path}"]


class FileBootTest(unittest.TestCase):
    def boot_file(self, partition, path, boot_type=0, floppy_options=None):
        """Boots the one entry at once; returns (tag, load address, verdict)."""
        with Workdir() as w:
            disk = w.copy_fixture(DISK)
            compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=0", "defaultEntry=1",
                    *entry(partition, path, boot_type))
            floppy = None
            if floppy_options is not None:
                floppy = make_floppy(w.file("shim.img"), floppy_options)
            with Machine(w, disk, floppy=floppy) as m:
                match = m.wait_for(lambda: REPORT.search(m.debug_output()), what=f"the payload of {path}")
        return match.group(1).rstrip(), int(match.group(2), 16), match.group(3)

    def test_loads_the_file_at_the_boot_types_address(self):
        cases = [  # partition, path, bootType, tag
            (FAT16, r"\BOOT\X.BIN", 0, "F16X"),   # the volume label "BOOT" is passed over
            (FAT16, "BOOT/X.BIN", 2, "F16X"),
            (FAT16, "/BOOT//X.BIN", 5, "F16X"),
            (FAT32, r"\BOOT\X.BIN", 2, "F32X"),
            (FAT32, "BOOT/X.BIN", 5, "F32X"),
            (FAT32, "/BOOT//X.BIN", 0, "F32X"),
            (NTFS, r"\BOOT\X.BIN", 5, "NTX"),
            (NTFS, "BOOT/X.BIN", 0, "NTX"),
            (NTFS, "/BOOT//X.BIN", 2, "NTX"),
        ]
        for partition, path, boot_type, tag in cases:
            with self.subTest(partition=partition, path=path):
                self.assertEqual(self.boot_file(partition, path, boot_type),
                                 (tag, LOAD_ADDRESS[boot_type], "OK"))

    def test_loads_files_in_every_layout(self):
        cases = [  # partition, path, tag
            (FAT16, "/FRAG/F.BIN", "F16FRAG"),      # the cluster chain jumps over a gap
            (FAT16, r"\LONGFI~1.BIN", "F16LONG"),   # a long-named file by its short name
            (FAT32, r"\MANY\T.BIN", "F32MANY"),     # in the last of several directory clusters
            (NTFS, r"\boot\small.bin", "NTSMALL"),  # resident data; the path in lower case
            (NTFS, r"\FRAG.BIN", "NTFRAG"),         # data in four runs
            (NTFS, r"\BIGDIR\K60.BIN", "NTBIG"),    # a name found in an index record
            (NTFS, "\\BIGDIR\\" + root_key_name(), "NTBIG"),   # a key kept in the index root
        ]
        for partition, path, tag in cases:
            with self.subTest(path=path):
                self.assertEqual(self.boot_file(partition, path), (tag, 0x7C00, "OK"))

    def test_loads_through_the_chs_services(self):
        self.assertEqual(self.boot_file(NTFS, r"\FRAG.BIN", floppy_options=SHIM_NO_EXTENSIONS),
                         ("NTFRAG", 0x7C00, "OK"))
        self.assertEqual(self.boot_file(FAT16, r"\FRAG\F.BIN", floppy_options=SHIM_NO_EXTENSIONS),
                         ("F16FRAG", 0x7C00, "OK"))

    def fail_and_return(self, partition, path, message):
        """Boots the entry with Enter, waits for the message, then checks that a
        key brings the menu back. Returns the screen as the message left it."""
        with Workdir() as w:
            disk = w.copy_fixture(DISK)
            compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=1", *entry(partition, path))
            with Machine(w, disk) as m:
                m.wait_menu()
                m.send_key("ret")
                m.wait_text(message)
                screen = m.screen_text()
                self.assertFalse(m.debug_output(), "nothing may run after a failed file boot")
                m.send_key("spc")
                m.wait_menu()
                m.wait_for(lambda: not m.screen_contains(message), what="the menu instead of the message")
        return screen

    def test_a_path_that_names_no_file_says_so(self):
        cases = [  # partition, path
            (FAT16, r"\BOOT\NOPE.BIN"),          # no such last component
            (NTFS, r"\NOPE\X.BIN"),              # no such directory
            (FAT32, r"\BOOT"),                   # ends on a directory
            (NTFS, "BOOT"),
            (NTFS, "\\BOOT\\"),                  # ends where a component should begin
            (FAT16, r"\EMPTY.BIN"),              # a FAT file of 0 bytes counts as a directory
            (FAT16, r"\longfilename.bin"),       # only the long-name entry carries this name
        ]
        for partition, path in cases:
            with self.subTest(partition=partition, path=path):
                screen = self.fail_and_return(partition, path, NO_SUCH_FILE)
                self.assertNotIn(BOOT_ERROR, "\n".join(screen))

    def test_damaged_ntfs_records_are_reported(self):
        cases = [  # path, the report after the "Booting from" text
            (r"\BAD\CORRUPT.BIN", "Bad NTFS FILE!"),
            (r"\BADINDEX\E40.TXT", "Bad NTFS INDX!"),
        ]
        for path, report in cases:
            with self.subTest(path=path):
                screen = self.fail_and_return(NTFS, path, NO_SUCH_FILE)
                self.assertEqual(screen[0].rstrip(), f"Booting from file {path} on partition 02{report}")
                self.assertEqual(screen[1].rstrip(), NO_SUCH_FILE)

    def test_data_the_reader_cannot_place_whole_is_a_boot_error(self):
        cases = [  # partition, path
            (NTFS, r"\BAD\RUN5.BIN"),                # a run-list field of 5 bytes
            (NTFS, r"\BAD\MOVED.BIN"),               # the MFT record is not where a contiguous MFT has it
            (NTFS_SMALL_CLUSTERS, r"\LIST.BIN"),      # the run list goes on in an extension record
        ]
        for partition, path in cases:
            with self.subTest(path=path):
                screen = self.fail_and_return(partition, path, BOOT_ERROR)
                self.assertNotIn(NO_SUCH_FILE, "\n".join(screen))

    def test_a_file_larger_than_free_memory_is_refused_before_it_is_read(self):
        # The chain is walked before any data is read: a file that cannot fit
        # below the bound (the EBDA) is the boot error, and none of it lands anywhere.
        with Workdir() as w:
            disk = w.copy_fixture(DISK)
            compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=1", *entry(FAT16, r"\HUGE.BIN"))
            with Machine(w, disk) as m:
                m.wait_menu()
                segment = struct.unpack("<H", m.memory(BDA_EBDA_SEGMENT, 2))[0] or 0xA000
                bound = segment * 16
                m.send_key("ret")
                m.wait_text(BOOT_ERROR)
                screen = m.screen_text()
                memory = m.memory(0x7C00, 0xA0000 - 0x7C00)
                m.send_key("spc")
                m.wait_menu()
        self.assertGreater(bound, 0x7C00 + 512 * 1024)
        self.assertEqual(screen[0].rstrip(), r"Booting from file \HUGE.BIN on partition 00")   # no data read
        self.assertNotIn(CANARY[:8], memory)


if __name__ == "__main__":
    unittest.main()
