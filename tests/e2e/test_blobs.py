"""The boot programs as built: layout of the loader code blob, and tolvin info --blobs."""

import os
import subprocess
import unittest
import zlib

from bootlib import env_path


def blob(name):
    with open(os.path.join(env_path("TOLVIN_E2E_BLOBS"), name), "rb") as f:
        return f.read()


class LoaderBlobTest(unittest.TestCase):
    def test_sector_zero_and_signature_copy(self):
        code = blob("loader.bin")
        self.assertEqual(len(code), 7680)
        self.assertEqual(code[0:2], b"\xEB\x30")
        self.assertEqual(code[2:0x12], b"TOLVIN by Kavro\x00")
        self.assertEqual(code[0x12:0x15], bytes([0, 2, 1]))
        header = bytes.fromhex("ff00 3f00 0002 0100000000000000 06 03 10 0f 01 b600 06 03 00 00 3f00 ff 01")
        self.assertEqual(code[0x15:0x32], header)
        self.assertEqual(code[0x182:0x192], b"\x10" + bytes(15))          # the packet, stored clean
        self.assertEqual(code[0x193:0x1B0], b"\r\nBoot error, press any key.\x00")
        self.assertEqual(code[0x1B0:0x1FE], bytes(0x4E))                 # zeros up to the boot signature
        self.assertEqual(code[0x1FE:0x200], b"\x55\xAA")
        self.assertEqual(code[0x1DF0:0x1E00], b"TOLVIN by Kavro\x00")

    def test_conventional_mbr_leaves_the_table_area_empty(self):
        mbr = blob("mbr.bin")
        self.assertEqual(len(mbr), 512)
        self.assertEqual(mbr[440:510], bytes(70))
        self.assertEqual(mbr[510:], b"\x55\xAA")


class InfoBlobsTest(unittest.TestCase):
    def test_lists_sizes_and_checksums(self):
        out = subprocess.run([env_path("TOLVIN_CLI"), "info", "--blobs"], check=True, capture_output=True,
                             text=True).stdout
        for resource, name, size in ((900, "loader.bin", 7680), (901, "digits.bin", 512), (902, "mbr.bin", 512)):
            line = next(l for l in out.splitlines() if l.startswith(str(resource)))
            self.assertIn(f"{size} bytes", line)
            self.assertIn(f"crc32 {zlib.crc32(blob(name)):08X}", line)


if __name__ == "__main__":
    unittest.main()
