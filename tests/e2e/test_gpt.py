"""Booting the partitions of a GPT disk: the GPT hand-over, and the boot error
for a partition that is no longer where the configuration says."""

import struct
import subprocess
import unittest

from bootlib import (BOOT_ERROR, Machine, Workdir, compose, env_path, install_payload, payload_bytes,
                     read_sectors)

# gpt-parts.img (tests/fixtures/make-gpt.sh): GPT index 1 is the EFI system
# partition, FAT16 at 4096 (16384 sectors); index 3 NTFS at 20480; index 2 unused.
ESP_INDEX, ESP_START, ESP_SECTORS = 1, 4096, 16384
AUX_LBA = 34               # the room between the entry array and the first partition
HANDOVER_MAGIC = 0x54504721
ENTRY_ARRAY_LBA, ENTRY_BYTES = 2, 128


def gpt_entry(disk, index):
    array = read_sectors(disk, ENTRY_ARRAY_LBA, 32)
    return array[index * ENTRY_BYTES:(index + 1) * ENTRY_BYTES]


def compose_entry_one(disk, *settings):
    """A two-row menu on entry 1 without countdown, installed through the
    configurator's install (which stores the GPT partition's start)."""
    compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=1", f"auxLba={AUX_LBA}", *settings)


def boot_entry_one(w, disk):
    """Boots entry 1 with Enter; returns (payload report or None, hand-over
    bytes, hidden sectors, screen)."""
    with Machine(w, disk) as m:
        m.wait_menu()
        m.send_key("ret")
        m.wait_for(lambda: m.payload_reported() or BOOT_ERROR in "".join(m.screen_text()), 15, "the boot")
        if not m.payload_reported():
            return None, None, None, m.screen_text()
        report = m.wait_payload()
        handover = m.memory(report["si"], 16 + 4 + ENTRY_BYTES)
        hidden = struct.unpack("<I", m.memory(0x7C1C, 4))[0]
        return report, handover, hidden, m.screen_text()


class GptHandOverTest(unittest.TestCase):

    def check_handover(self, disk, report, handover):
        self.assertEqual(report["ax"] | report["eh"] << 16, HANDOVER_MAGIC)
        self.assertEqual(report["dx"], ESP_INDEX << 8 | 0x80)
        self.assertEqual(report["ds"], 0)
        status, chs_first, kind, chs_last, start, length = struct.unpack("<B3sB3sII", handover[:16])
        self.assertEqual((status, kind), (0x80, 0xED))
        self.assertEqual((chs_first, chs_last), (b"\xFE\xFF\xFF", b"\xFE\xFF\xFF"))
        self.assertEqual((start, length), (ESP_START, ESP_SECTORS))
        self.assertEqual(struct.unpack("<I", handover[16:20])[0], ENTRY_BYTES)
        self.assertEqual(handover[20:], gpt_entry(disk, ESP_INDEX))

    def test_boot_sector_and_file(self):
        with Workdir() as w:
            disk = w.copy_fixture("gpt-parts.img")
            sector = bytearray(read_sectors(disk, ESP_START))
            sector[0x1C:0x20] = b"\xEE\xEE\xEE\xEE"     # hidden sectors: set by the loader
            install_payload(disk, ESP_START, "GPTPBR", sector=bytes(sector))
            compose_entry_one(disk, f"entry1.partitionNumber={ESP_INDEX}")
            before = read_sectors(disk, 0)
            report, handover, hidden, screen = boot_entry_one(w, disk)
            self.assertIsNotNone(report, screen)
            self.assertEqual(report["id"], "GPTPBR")
            self.assertEqual((report["cs"], report["ip"]), (0, 0x7C00))
            self.assertEqual(hidden, ESP_START)
            self.check_handover(disk, report, handover)
            self.assertIn(f"Booting from partition {ESP_INDEX:02X}.", screen[0])
            self.assertEqual(read_sectors(disk, 0), before)   # the protective table stays as it is

            # A file on the partition's FAT gets the same hand-over.
            payload = w.file("payload.bin")
            with open(payload, "wb") as f:
                f.write(payload_bytes()[:0x1B0] + b"GPTFILE_" + payload_bytes()[0x1B8:])
            subprocess.run(["mcopy", "-i", f"{disk}@@{ESP_START * 512}", payload, "::BOOT.BIN"], check=True)
            compose_entry_one(disk, f"entry1.partitionNumber={ESP_INDEX}", "entry1.source=1",
                              "entry1.fileName=BOOT.BIN", "entry1.bootType=6")
            report, handover, _, screen = boot_entry_one(w, disk)
            self.assertIsNotNone(report, screen)
            self.assertEqual(report["id"], "GPTFILE")
            self.check_handover(disk, report, handover)

    def test_first_install_boots_the_first_partition_with_something_to_boot(self):
        # The default menu leaves out the BIOS boot partition (which takes the
        # auxiliary sectors): its first entry is the EFI system partition.
        with Workdir() as w:
            disk = w.copy_fixture("gpt-parts.img")
            install_payload(disk, ESP_START, "GPTPBR")
            subprocess.run([env_path("TOLVIN_E2E_COMPOSE"), disk, "--defaults"], check=True)
            report, handover, hidden, screen = boot_entry_one(w, disk)
            self.assertIsNotNone(report, screen)
            self.assertEqual(report["id"], "GPTPBR")
            self.assertEqual(hidden, ESP_START)
            self.check_handover(disk, report, handover)
            self.assertEqual(subprocess.run(["sgdisk", "-v", disk], capture_output=True, text=True).stdout.count(
                "No problems found"), 1)

    def test_a_partition_that_is_not_where_it_was_is_a_boot_error(self):
        # The menu is installed, then the GPT changes under it (sgdisk counts entries from 1).
        moved = ESP_START + 2048
        cases = [
            ("moved", ["-d", "2", "-n", f"2:{moved}:{ESP_START + ESP_SECTORS - 1}", "-t", "2:EF00"]),
            ("deleted", ["-d", "2"]),
        ]
        for what, change in cases:
            with self.subTest(what), Workdir() as w:
                disk = w.copy_fixture("gpt-parts.img")
                install_payload(disk, ESP_START, "GPTPBR")
                install_payload(disk, moved, "OTHER")
                compose_entry_one(disk, f"entry1.partitionNumber={ESP_INDEX}")
                loader = read_sectors(disk, 0)
                subprocess.run(["sgdisk", *change, disk], check=True, capture_output=True)
                self.assertEqual(read_sectors(disk, 0)[:440], loader[:440])
                report, _, _, screen = boot_entry_one(w, disk)
                self.assertIsNone(report)
                self.assertIn(BOOT_ERROR.strip(), "".join(screen))


if __name__ == "__main__":
    unittest.main()
