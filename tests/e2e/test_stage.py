"""Boot sector stage: start-up, the auxiliary part, the disk services of sector 0."""

import unittest

from bootlib import (BOOT_ERROR, SHIM_LOG, SHIM_NO_EXTENSIONS, SHIM_NO_GEOMETRY, Machine, MenuModel, Workdir,
                     compose, install_payload, make_floppy, payload_sector, read_sectors, write_sectors)

FAT32_START = 2048
NTFS_START = 75776        # boot-parts.img: partition 1, cylinder 75 with 16 heads, 4 with 255
EXTENDED_START = 92160    # boot-parts.img: the first EBR
RUN_LBA = 3000            # free on boot-blank.img (its partition starts at 4096)
PARTS_RUN_LBA = 1000      # free on boot-parts.img (its first partition starts at 2048)

ITEM_COUNT = 0x623


def run_entry(count=1, lba=RUN_LBA):
    return ["itemCount=2", "autoBoot=0", "defaultEntry=1", "entry1.source=2", f"entry1.lba={lba}",
            f"entry1.sectorCount={count}", "entry1.partitionNumber=255"]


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

    def test_auxiliary_part_read_from_aux_lba(self):
        for aux_lba in (1, 2048):
            with self.subTest(auxLba=aux_lba), Workdir() as w:
                disk = w.copy_fixture("boot-blank.img")
                write_sectors(disk, RUN_LBA, payload_sector("AUX"))
                compose(disk, f"auxLba={aux_lba}", *run_entry())
                floppy = make_floppy(w.file("shim.img"), SHIM_LOG)
                with Machine(w, disk, floppy=floppy) as m:
                    m.wait_menu()
                    m.send_key("ret")
                    self.assertEqual(m.wait_payload()["id"], "AUX")
                    self.assertEqual(m.disk_calls(), [(0x41, None), (0x42, aux_lba), (0x42, RUN_LBA)])

    def test_item_count_clamped(self):
        for stored, rows in ((0, 2), (1, 2), (10, 9), (255, 9)):
            with self.subTest(itemCount=stored), Workdir() as w:
                disk = w.copy_fixture("boot-blank.img")
                image = w.file("image.bin")
                compose(disk, f"itemCount={stored}", "autoBoot=0", "defaultEntry=1", file=image)
                with open(image, "rb") as f:
                    model = MenuModel(f.read(), selected=1)
                self.assertEqual(model.rows, rows)
                with Machine(w, disk) as m:
                    m.wait_menu(model)
                    self.assertEqual(m.memory(ITEM_COUNT, 1)[0], rows)


class ChsPathTest(unittest.TestCase):
    """Without the extended services (the shim makes INT 13h 41h fail)."""

    def test_converts_with_the_bios_geometry(self):
        # The shim serves CHS with 16 heads. Converted with the stored 255 heads,
        # LBA 75776 would become 4/182/51, which the BIOS reads as LBA 15548. The
        # stored geometry is only the fallback for a BIOS that gives none.
        cases = [  # stored heads, shim options
            (255, SHIM_NO_EXTENSIONS | SHIM_LOG),
            (16, SHIM_NO_EXTENSIONS | SHIM_NO_GEOMETRY | SHIM_LOG),
        ]
        for stored_heads, options in cases:
            with self.subTest(heads=stored_heads, options=options), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                install_payload(disk, NTFS_START, "NTFS")
                compose(disk, f"heads={stored_heads}", "itemCount=2", "autoBoot=0", "defaultEntry=1",
                        "entry1.partitionNumber=1")
                floppy = make_floppy(w.file("shim.img"), options, heads=16)
                with Machine(w, disk, floppy=floppy) as m:
                    m.wait_menu()
                    m.send_key("ret")
                    self.assertEqual(m.wait_payload()["id"], "NTFS")
                    functions = [word >> 8 for word in m.disk_call_words()]
                self.assertEqual(functions[:3], [0x41, 0x08, 0x02])     # asked once, before the first read
                self.assertEqual(functions.count(0x08), 1)

    def test_reads_and_writes_through_chs_with_masked_geometry(self):
        # Without an answer from the BIOS, stored heads 0x1FF and sectors per
        # track 0x7F run as 255 and 63: the shim serves CHS with that geometry,
        # so any other would read wrong sectors.
        with Workdir() as w:
            disk = w.copy_fixture("boot-blank.img")
            write_sectors(disk, RUN_LBA, payload_sector("CHS"))
            for i in (1, 2):
                write_sectors(disk, RUN_LBA + i, bytes([0xC0 + i]) * 512)
            compose(disk, "heads=0x1FF", "sectorsPerTrack=0x7F", "auxLba=2048", *run_entry(3),
                    "defaultEntry=255", "lastSelected=0")
            floppy = make_floppy(w.file("shim.img"), SHIM_NO_EXTENSIONS | SHIM_NO_GEOMETRY | SHIM_LOG)
            with Machine(w, disk, floppy=floppy) as m:
                m.wait_menu()
                m.send_key("ret")
                self.assertEqual(m.wait_payload()["id"], "CHS")
                loaded = m.memory(0x7C00, 3 * 512)
                words = m.disk_call_words()
                screen = m.screen_text()
            # 41h and 08h refused; the 30 auxiliary sectors in one call; the run one sector per
            # call; sector 0 read back (it must still be the one the loader started from), then written.
            self.assertEqual([w_ >> 8 for w_ in words], [0x41, 0x08, 0x02, 0x02, 0x02, 0x02, 0x02, 0x03])
            self.assertEqual(words[2], 0x021E)
            self.assertEqual(words[3:7], [0x0201] * 4)
            self.assertEqual(words[7], 0x0301)
            self.assertEqual(loaded[512:], bytes([0xC1]) * 512 + bytes([0xC2]) * 512)
            self.assertTrue(screen[0].rstrip().endswith("Booting from LBA 00000BB8..."))
            self.assertEqual(read_sectors(disk, 0)[0x31], 1)

    def test_ebr_written_through_chs(self):
        # Hiding logical partition 4 rewrites its EBR with INT 13h 03h at the
        # sector the masked geometry names.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            ebr_before = read_sectors(disk, EXTENDED_START)
            write_sectors(disk, PARTS_RUN_LBA, payload_sector("HIDE"))
            compose(disk, "heads=0x1FF", "sectorsPerTrack=0x7F", *run_entry(lba=PARTS_RUN_LBA), "entry1.flags=2",
                    "entry1.hideMask=0x0010")
            floppy = make_floppy(w.file("shim.img"), SHIM_NO_EXTENSIONS | SHIM_NO_GEOMETRY | SHIM_LOG)
            with Machine(w, disk, floppy=floppy) as m:
                m.wait_menu()
                m.send_key("ret")
                self.assertEqual(m.wait_payload()["id"], "HIDE")
                writes = [word for word in m.disk_call_words() if word >> 8 == 0x03]
            self.assertEqual(writes, [0x0301, 0x0301])                     # the EBR, then sector 0
            ebr = read_sectors(disk, EXTENDED_START)
            self.assertEqual(ebr[0x1C2], 0x14)
            self.assertEqual(ebr[:0x1C2] + ebr[0x1C3:], ebr_before[:0x1C2] + ebr_before[0x1C3:])
            self.assertEqual(read_sectors(disk, 0)[0x1BE + 4], 0x0B)            # slot 0 shown, by its probe

    def test_unreachable_auxiliary_part_is_refused_without_a_bios_call(self):
        for aux_lba in (16450560, 1 << 32):
            with self.subTest(auxLba=aux_lba), Workdir() as w:
                disk = w.copy_fixture("boot-blank.img")
                compose(disk, f"auxLba={aux_lba}", *run_entry(), sector0_only=True)
                floppy = make_floppy(w.file("shim.img"), SHIM_NO_EXTENSIONS | SHIM_LOG)
                with Machine(w, disk, floppy=floppy) as m:
                    m.wait_text(BOOT_ERROR)
                    self.assertEqual([word >> 8 for word in m.disk_call_words()], [0x41, 0x08])


class StageErrorTest(unittest.TestCase):
    def test_unreadable_auxiliary_part_hands_over_to_the_next_device(self):
        cases = [("auxLba=300000",), ("bytesPerSector=0",)]
        for settings in cases:
            with self.subTest(settings=settings), Workdir() as w:
                disk = w.copy_fixture("boot-blank.img")
                compose(disk, *settings, *run_entry(), sector0_only=True)
                next_device = make_floppy(w.file("next.img"), boot_sector=payload_sector("NEXTDEV"))
                before = read_sectors(disk, 0, 64)
                with Machine(w, disk, floppy=next_device, boot="ca") as m:
                    m.wait_text(BOOT_ERROR)
                    self.assertFalse(m.payload_reported())
                    m.send_key("spc")
                    self.assertEqual(m.wait_payload()["id"], "NEXTDEV")
                self.assertEqual(read_sectors(disk, 0, 64), before)

    def test_one_attempt_per_request(self):
        # A single read error is not retried: on the auxiliary part it ends the
        # start; on a boot load it ends that boot, and the next try succeeds.
        with Workdir() as w:
            disk = w.copy_fixture("boot-blank.img")
            write_sectors(disk, RUN_LBA, payload_sector("AGAIN"))
            compose(disk, *run_entry())
            with Machine(w, disk, read_errors={1: 1}) as m:
                m.wait_text(BOOT_ERROR)
            with Machine(w, disk, read_errors={RUN_LBA: 1}) as m:
                m.wait_menu()
                m.send_key("ret")
                m.wait_text(BOOT_ERROR)
                m.send_key("spc")
                m.wait_menu()
                m.send_key("ret")
                self.assertEqual(m.wait_payload()["id"], "AGAIN")


if __name__ == "__main__":
    unittest.main()
