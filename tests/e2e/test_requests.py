"""How the loader spends disk requests and processor time: a file in one request
per run, chunks that never wrap their segment, no write of an unchanged sector 0,
and a menu that halts between keyboard polls."""

import os
import re
import subprocess
import sys
import unittest

import test_damaged
from bootlib import BOOT_ERROR, SHIM_LOG, Machine, Workdir, compose, make_floppy, payload_sector, read_sectors, write_sectors

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fileload_check import Ntfs  # noqa: E402

REPORT = re.compile(r"TOLVIN-PAYLOAD (.{8}) at ([0-9A-F]{8}) (OK|BAD)\n")
NTFS_START, NTFS_SECTORS = 165888, 49152     # fileload-disk.img, slot 2
SECTORS_PER_READ = 63
RUN_LBA = 1000                               # free on boot-parts.img


def runs_of(clusters):
    """[(first cluster, count)] of consecutive clusters."""
    runs = []
    for c in clusters:
        if runs and runs[-1][0] + runs[-1][1] == c:
            runs[-1] = (runs[-1][0], runs[-1][1] + 1)
        else:
            runs.append((c, 1))
    return runs


def chunks(first_lba, sectors, per_read=SECTORS_PER_READ):
    """The LBAs of BootReadRun's requests for a run."""
    return [first_lba + i for i in range(0, sectors, per_read)]


def linear(segment, offset):
    return segment * 16 + offset


class FileRequestTest(unittest.TestCase):
    def boot_file(self, w, disk, partition, path):
        """Boots the file at once under the logging shim; returns (tag, verdict, reads)."""
        compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=0", "defaultEntry=1",
                *test_damaged.file_entry(partition, path))
        with Machine(w, disk, floppy=make_floppy(w.file("shim.img"), SHIM_LOG)) as m:
            match = m.wait_for(lambda: REPORT.search(m.debug_output()), what=f"the payload of {path}")
            reads = m.disk_reads()
        return match.group(1).rstrip(), match.group(3), reads

    def check_data_reads(self, reads, runs_lba, tag_verdict):
        """One request per run (chunked by sectorsPerRead), each following the
        last in memory from 0000:7C00 on."""
        self.assertEqual(tag_verdict[1], "OK")
        wanted = [lba for first, sectors in runs_lba for lba in chunks(first, sectors)]
        data = {lba for first, sectors in runs_lba for lba in range(first, first + sectors)}
        got = [(lba, segment, offset) for lba, segment, offset in reads if lba in data]
        self.assertEqual([lba for lba, _, _ in got], wanted)
        sizes = [min(SECTORS_PER_READ, first + sectors - lba) for first, sectors in runs_lba
                 for lba in chunks(first, sectors)]
        addresses = [linear(segment, offset) for _, segment, offset in got]
        self.assertEqual(addresses, [0x7C00 + 512 * sum(sizes[:i]) for i in range(len(sizes))])
        self.assertTrue(all(offset < 16 for _, _, offset in got))

    def test_fat_files(self):
        cases = [  # partition, path, tag
            (test_damaged.FL_FAT32, r"\BOOT\X.BIN", "F32X"),
            (test_damaged.FL_FAT16, r"\FRAG\F.BIN", "F16FRAG"),
        ]
        for partition, path, tag in cases:
            with self.subTest(path=path), Workdir() as w:
                disk = w.copy_fixture(test_damaged.FILE_DISK)
                vol = test_damaged.FatOnDisk(disk, partition)
                chain = vol.fat.chain(vol.fat.lookup(path.strip("\\").replace("\\", "/")))
                runs = [(vol.cluster_lbas(first)[0], count * vol.fat.spc) for first, count in runs_of(chain)]
                result = self.boot_file(w, disk, partition, path)
                self.assertEqual(result[0], tag)
                self.check_data_reads(result[2], runs, result)
                fat_first = vol.base // 512 + vol.fat.reserved
                fat_reads = [lba for lba, _, _ in result[2] if fat_first <= lba < fat_first + vol.fat.fat_size]
                self.assertEqual(len(fat_reads), len(set(fat_reads)), "a FAT sector read twice")

    def test_ntfs_file_in_runs(self):
        with Workdir() as w:
            disk = w.copy_fixture(test_damaged.FILE_DISK)
            volume = w.file("ntfs.img")
            subprocess.run(["dd", f"if={disk}", f"of={volume}", "bs=512", f"skip={NTFS_START}",
                            f"count={NTFS_SECTORS}", "status=none"], check=True)
            nt = Ntfs(volume)
            _, attribute = nt.attribute(nt.read_record(nt.record_number("FRAG.BIN")), 0x80)
            runs, cluster = [], 0
            sectors_per_cluster = nt.spc * nt.bps // 512
            for _, length, offset in nt.runs(attribute):
                cluster += offset
                runs.append((NTFS_START + cluster * sectors_per_cluster, length * sectors_per_cluster))
            self.assertGreaterEqual(len(runs), 4)
            result = self.boot_file(w, disk, test_damaged.FL_NTFS, r"\FRAG.BIN")
            self.assertEqual(result[0], "NTFRAG")
            self.check_data_reads(result[2], runs, result)


class LargeFileTest(unittest.TestCase):
    def test_half_a_mebibyte_in_a_dozen_requests(self):
        # At sectorsPerRead 127, from the choice to the jump: the boot sector,
        # the directory, the FAT (or the MFT records) and 9 requests of data.
        cases = [  # partition, tag, most requests
            (test_damaged.FL_FAT32, "F32BIG", 12),
            (test_damaged.FL_NTFS, "NTLARGE", 13),
        ]
        for partition, tag, most in cases:
            with self.subTest(tag=tag), Workdir() as w:
                disk = w.copy_fixture(test_damaged.FILE_DISK)
                compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=0", "defaultEntry=1", "sectorsPerRead=127",
                        *test_damaged.file_entry(partition, r"\BIG.BIN"))
                with Machine(w, disk, floppy=make_floppy(w.file("shim.img"), SHIM_LOG)) as m:
                    match = m.wait_for(lambda: REPORT.search(m.debug_output()), what=f"the payload {tag}")
                    calls = m.disk_calls()
                self.assertEqual((match.group(1).rstrip(), match.group(3)), (tag, "OK"))
                self.assertEqual(calls[:2], [(0x41, None), (0x42, 1)])      # the start-up: services, aux part
                self.assertLessEqual(len(calls) - 2, most, calls)


class ChunkTest(unittest.TestCase):
    def test_long_chunks_at_7c00_never_wrap_their_segment(self):
        # 127 sectors from 0000:7C00 end 0x7A00 past the segment's end: each
        # request gets the normalised address (offset below 16) instead. No
        # request is longer than 127 sectors, whatever sectorsPerRead says.
        for sectors_per_read in (127, 200):
            with self.subTest(sectorsPerRead=sectors_per_read), Workdir() as w:
                disk = w.copy_fixture("boot-parts.img")
                write_sectors(disk, RUN_LBA, payload_sector("LONG"))
                for i in range(1, 130):
                    write_sectors(disk, RUN_LBA + i, bytes([i & 0xFF]) * 512)
                compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=0", "defaultEntry=1",
                        f"sectorsPerRead={sectors_per_read}", "entry1.source=2", "entry1.bootType=0",
                        "entry1.partitionNumber=255", f"entry1.lba={RUN_LBA}", "entry1.sectorCount=130")
                with Machine(w, disk, floppy=make_floppy(w.file("shim.img"), SHIM_LOG)) as m:
                    self.assertEqual(m.wait_payload()["id"], "LONG")
                    loaded = m.memory(0x7C00, 130 * 512)
                    reads = [r for r in m.disk_reads() if r[0] >= RUN_LBA]
                self.assertEqual(reads, [(RUN_LBA, 0x07C0, 0), (RUN_LBA + 127, 0x17A0, 0)])
                for i in range(1, 130):
                    self.assertEqual(loaded[i * 512:(i + 1) * 512], bytes([i & 0xFF]) * 512, f"sector {i}")


class UnchangedSectorZeroTest(unittest.TestCase):
    def test_same_row_again_writes_nothing(self):
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            write_sectors(disk, RUN_LBA, payload_sector("SAME"))
            compose(disk, "itemCount=2", "autoBoot=0", "defaultEntry=255", "lastSelected=1", "entry1.source=2",
                    f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1")
            before = read_sectors(disk, 0)
            with Machine(w, disk, floppy=make_floppy(w.file("shim.img"), SHIM_LOG)) as m:
                m.wait_menu()
                m.send_key("ret")
                self.assertEqual(m.wait_payload()["id"], "SAME")
                calls = m.disk_calls()
            self.assertEqual(calls, [(0x41, None), (0x42, 1), (0x42, RUN_LBA)])    # not even sector 0 read
            self.assertEqual(read_sectors(disk, 0), before)

    def test_activation_already_in_place_writes_nothing(self):
        # The first boot activates partition 0 and writes sector 0; the second
        # finds the table as the entry wants it and writes nothing.
        with Workdir() as w:
            disk = w.copy_fixture("boot-parts.img")
            write_sectors(disk, RUN_LBA, payload_sector("ACT"))
            compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=0", "defaultEntry=1", "entry1.source=2",
                    f"entry1.lba={RUN_LBA}", "entry1.sectorCount=1", "entry1.flags=1", "entry1.partitionNumber=0")
            writes = []
            for _ in range(2):
                with Machine(w, disk, floppy=make_floppy(w.file("shim.img"), SHIM_LOG)) as m:
                    self.assertEqual(m.wait_payload()["id"], "ACT")
                    writes.append([lba for function, lba in m.disk_calls() if function == 0x03 or function == 0x43])
                    calls = m.disk_calls()
            self.assertEqual(read_sectors(disk, 0)[0x1BE], 0x80)
            self.assertEqual([len(w_) for w_ in writes], [1, 0])
            self.assertIn((0x42, 0), calls)            # sector 0 was looked at, then left alone


class IdleWaitTest(unittest.TestCase):
    def test_waits_for_a_key_halt_between_polls(self):
        # The menu's wait and the wait after a boot error spend their time in
        # HLT (woken by the timer tick); a busy poll is never caught there. The
        # countdown still runs.
        with Workdir() as w:
            disk = w.copy_fixture("boot-blank.img")
            compose(disk, "itemCount=2", "autoBoot=1", "timeoutTicks=1000", "defaultEntry=1", "entry1.source=2",
                    "entry1.sectorCount=0")
            with Machine(w, disk) as m:
                m.wait_menu()
                ticks = int.from_bytes(m.memory(0x628, 2), "little")
                self.assertTrue(any(m.halted() for _ in range(50)), "the menu polls without a pause")
                m.wait_for(lambda: int.from_bytes(m.memory(0x628, 2), "little") < ticks, what="the countdown")
                m.send_key("ret")
                m.wait_text(BOOT_ERROR)
                self.assertTrue(any(m.halted() for _ in range(50)), "the boot error's wait polls without a pause")


if __name__ == "__main__":
    unittest.main()
