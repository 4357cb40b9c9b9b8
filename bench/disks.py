"""Disk images for the boot-speed benchmark.

Each file system gets one disk: an MBR with one active partition at LBA 2048
holding the file system, SYSLINUX installed on it (its boot sector, ldlinux.*,
chain.c32 and the libraries it needs, syslinux.cfg), and two payload files in
the root directory, written last so that each lies in one contiguous run:

    B512.BIN   512 KiB
    BMAX.BIN   the largest file that fits between the load address 0000:7C00
               and the extended BIOS data area at 9FC0:0000 (608 KiB)

The SYSLINUX disk keeps SYSLINUX's MBR; the TOLVIN disk is a copy of the same
disk whose sector 0 and auxiliary sectors get the TOLVIN loader, so both
loaders read the very same file system.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "fixtures"))

import fileload_payload            # noqa: E402  the self-checking payload
from fileload_check import Fat, Ntfs   # noqa: E402  on-disk walks of the fixture checks

SECTOR = 512
PART_START = 2048
LOAD_ADDRESS = 0x7C00
MEMORY_BOUND = 0x9FC00             # SeaBIOS with -m 32: the EBDA segment is 0x9FC0
FILES = {"B512.BIN": 512 * 1024, "BMAX.BIN": MEMORY_BOUND - LOAD_ADDRESS}
SYSLINUX_MODULES = "/usr/lib/syslinux/modules/bios"
SYSLINUX_MBR = "/usr/lib/syslinux/mbr/mbr.bin"
COM32_FILES = ("chain.c32", "libcom32.c32", "libutil.c32")

# name: (kind, mkfs arguments, size in MiB, partition type)
# FAT32 needs 65525 clusters or more (SYSLINUX and other readers go by the
# count), hence 264 MiB at 4 KiB clusters and 2100 MiB (sparse) at 32 KiB.
FILE_SYSTEMS = {
    "FAT32 4K":  ("fat", ["-F", "32", "-s", "8"], 264, 0x0C),
    "FAT32 32K": ("fat", ["-F", "32", "-s", "64"], 2100, 0x0C),
    "NTFS 4K":   ("ntfs", ["-c", "4096"], 64, 0x07),
}


# How SYSLINUX loads a file to 0000:7C00 and jumps there, by the label's prefix:
# chain.c32's file= option, and the native BOOT (a boot sector image).
SYSLINUX_METHODS = {"c": "chain.c32", "n": "BOOT"}


def syslinux_config(files):
    """A boot: prompt that waits 60 s; each file has a label per method
    (prefix, then the name in lower case without .BIN)."""
    lines = ["PROMPT 1", "TIMEOUT 600", "DEFAULT " + label(next(iter(files)), "c")]
    for name in files:
        lines += [f"LABEL {label(name, 'c')}", "  COM32 chain.c32", f"  APPEND fs file=/{name}",
                  f"LABEL {label(name, 'n')}", f"  BOOT /{name}"]
    return "\n".join(lines) + "\n"


def label(name, method):
    return method + name.split(".")[0].lower()


COMMAND_TIMEOUT = 300   # seconds; no tool of the bench takes near this long


def run(*cmd, input=None, timeout=COMMAND_TIMEOUT, **kw):
    """Runs one tool and returns its standard output. The output goes through
    files, not pipes: a mount helper such as ntfs-3g leaves a daemon behind
    that keeps inherited pipes open, and reading a pipe would wait for it."""
    with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
        try:
            result = subprocess.run(cmd, input=input, stdout=out, stderr=err, text=True, timeout=timeout, **kw)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"{' '.join(cmd)} did not finish within {timeout} s") from None
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed:\n{stdout}{stderr}")
    return stdout


def build_payloads(work):
    first = os.path.join(work, "payload-first.bin")
    run("nasm", "-f", "bin", "-o", first, os.path.join(ROOT, "tests", "e2e", "fileload_payload.asm"))
    with open(first, "rb") as f:
        head = f.read()
    paths = {}
    for name, size in FILES.items():
        paths[name] = os.path.join(work, name)
        with open(paths[name], "wb") as f:
            f.write(fileload_payload.build(head, name.split(".")[0], size))
    return paths


def make_fat(fs, args, mib, staging, payloads):
    run("mkfs.fat", *args, "-S", str(SECTOR), "-n", "BENCH", "-h", str(PART_START), "-C", fs, str(mib * 1024))
    env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
    run("syslinux", "--install", fs, env=env)
    extras = [os.path.join(SYSLINUX_MODULES, m) for m in COM32_FILES] + [os.path.join(staging, "syslinux.cfg")]
    run("mcopy", "-i", fs, *extras, "::/", env=env)
    for name, path in payloads.items():
        run("mcopy", "-i", fs, path, "::/" + name, env=env)


def make_ntfs(fs, args, mib, staging, payloads):
    """SYSLINUX's mtools installer handles FAT only; its extlinux installer
    handles a mounted NTFS (ntfs-3g) and needs a block device: a loop device."""
    if os.geteuid() != 0:
        raise RuntimeError("SYSLINUX's NTFS installer needs a loop device and a mount: run as root")
    with open(fs, "wb") as f:
        f.truncate(mib * 1024 * 1024)
    run("mkntfs", "-q", "-F", "-Q", "-s", str(SECTOR), *args, "-p", str(PART_START), "-H", "255", "-S", "63",
        "-L", "BENCH", fs)
    mnt = os.path.join(staging, "mnt")
    os.makedirs(mnt, exist_ok=True)
    loop = run("losetup", "-f", "--show", fs).strip()
    try:
        run("ntfs-3g", loop, mnt)
        try:
            run("extlinux", "--install", mnt)
            for m in COM32_FILES:
                shutil.copy(os.path.join(SYSLINUX_MODULES, m), mnt)
            shutil.copy(os.path.join(staging, "syslinux.cfg"), mnt)
            for name, path in payloads.items():
                shutil.copy(path, os.path.join(mnt, name))
        finally:
            run("umount", mnt)
    finally:
        run("losetup", "-d", loop)
    # extlinux writes the geometry it could find for the loop device into the
    # boot sector; put back what a disk at LBA 2048 has.
    with open(fs, "r+b") as f:
        boot = bytearray(f.read(SECTOR))
        struct.pack_into("<HHI", boot, 0x18, 63, 255, PART_START)
        f.seek(0)
        f.write(boot)


def file_runs(kind, fs, name):
    """The file's data as [(first partition-relative sector, sectors)], in file order."""
    if kind == "fat":
        fat = Fat(fs)
        chain = fat.chain(fat.lookup(name))
        runs = []
        for c in chain:
            start = fat.data_start + (c - 2) * fat.spc
            if runs and runs[-1][0] + runs[-1][1] == start:
                runs[-1] = (runs[-1][0], runs[-1][1] + fat.spc)
            else:
                runs.append((start, fat.spc))
        return runs
    nt = Ntfs(fs)
    _, attr = nt.attribute(nt.read_record(nt.record_number(name)), 0x80)
    runs, lcn = [], 0
    for _, length, offset in nt.runs(attr):
        lcn += offset
        runs.append((lcn * nt.spc, length * nt.spc))
    return runs


def metadata_reads(kind, fs):
    """The fewest reads a reader needs besides the file's data: FAT: the boot
    sector, one directory sector, one FAT sector. NTFS: the boot sector, the
    root directory's MFT record, one index record when the root keeps its
    index in index records, the file's MFT record."""
    if kind == "fat":
        return 3
    nt = Ntfs(fs)
    root = nt.read_record(5)
    has_index_records = any(k == 0xA0 for k, _, _ in nt.attributes(root))
    return 4 if has_index_records else 3


class BenchDisk:
    """One file system's disk, ready for both loaders."""

    def __init__(self, name, path, kind, runs, metadata):
        self.name = name
        self.path = path          # the SYSLINUX disk
        self.kind = kind
        self.runs = runs          # {file name: [(absolute LBA, sectors)]}
        self.metadata = metadata

    def file_lbas(self, file_name):
        return {lba + i for lba, count in self.runs[file_name] for i in range(count)}


def make_disk(work, name, payloads):
    kind, args, mib, ptype = FILE_SYSTEMS[name]
    slug = name.replace(" ", "-").lower()
    staging = os.path.join(work, slug)
    os.makedirs(staging, exist_ok=True)
    with open(os.path.join(staging, "syslinux.cfg"), "w") as f:
        f.write(syslinux_config(FILES))
    fs = os.path.join(staging, "fs.img")
    (make_fat if kind == "fat" else make_ntfs)(fs, args, mib, staging, payloads)
    runs = {n: [(PART_START + s, c) for s, c in file_runs(kind, fs, n)] for n in FILES}
    for n, size in FILES.items():
        if sum(c for _, c in runs[n]) * SECTOR != size:
            raise RuntimeError(f"{name}: {n} does not fill whole clusters")
    metadata = metadata_reads(kind, fs)
    fs_sectors = mib * 1024 * 1024 // SECTOR
    disk = os.path.join(work, slug + ".img")
    with open(disk, "wb") as f:
        f.truncate((PART_START + fs_sectors + 2048) * SECTOR)
    run("sfdisk", "-q", disk, input=f"label: dos\nlabel-id: 0x7b3c0001\n{PART_START},{fs_sectors},{ptype:x},*\n")
    with open(SYSLINUX_MBR, "rb") as f:
        mbr = f.read(440)
    with open(disk, "r+b") as f:
        f.write(mbr)
    run("dd", f"if={fs}", f"of={disk}", "bs=1M", "oflag=seek_bytes", f"seek={PART_START * SECTOR}",
        "conv=notrunc,sparse", "status=none")
    os.remove(fs)
    return BenchDisk(name, disk, kind, runs, metadata)
