#!/usr/bin/env python3
"""Boot-speed benchmark: TOLVIN against SYSLINUX loading the same file from
the same disk in QEMU (SeaBIOS, -icount shift=0). Run it through
bench/boot-speed.sh, which checks the tools and builds what it needs; see
bench/README.md for what each column means.

    boot_speed.py COMPOSE_TOOL [--cpu-seconds S] [--sectors-per-read N ...] [--only FS]
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import disks
import measure
from disks import FILES, FILE_SYSTEMS, label
from bootlib import Machine, compose

REPORT = re.compile(r"TOLVIN-PAYLOAD (.{8}) at ([0-9A-F]{8}) (OK|BAD)\n")
MAX_SECTORS_PER_COMMAND = 127
MENU_TIMEOUT_TICKS = 1092           # 60 s at 18.2 ticks a second
BDA_EBDA_SEGMENT = 0x40E

SYSLINUX_METHOD = """\
  SYSLINUX 6.04 (Debian's syslinux, syslinux-common, extlinux) waits at its boot: prompt
  (PROMPT 1, TIMEOUT 600); the label is typed before the choice, Enter is the choice. Two ways
  to load a file to 0000:7C00 and jump there, both from its documentation:
    chain.c32  LABEL ..  COM32 chain.c32  APPEND fs file=/NAME  (chain.c32's "load and jump to a
               file"; loads the module and its libraries libcom32.c32, libutil.c32 first)
    BOOT       LABEL ..  BOOT /NAME  (the native boot-sector boot; it loads the whole file)
  SYSLINUX reads its directory and FAT (NTFS: MFT records) while it reads its configuration and
  keeps them cached, so its commands after the choice can fall below the minimum.
  FAT32: installed by the mtools installer 'syslinux', which takes FAT only; NTFS: by
  'extlinux' on the volume mounted with ntfs-3g from a loop device (needs root)."""


class Work:
    """Temporary folder (what bootlib's Machine expects of a work folder)."""

    def __init__(self, path):
        self.path = path

    def file(self, name):
        return os.path.join(self.path, name)


class Case:
    """loader: "tolvin" with sectors_per_read, or "syslinux" with a method
    (a key of disks.SYSLINUX_METHODS)."""

    def __init__(self, disk, file_name, loader, sectors_per_read=None, method=None):
        self.disk = disk
        self.file_name = file_name
        self.loader = loader
        self.sectors_per_read = sectors_per_read
        self.method = method

    @property
    def loader_name(self):
        if self.loader == "tolvin":
            return f"TOLVIN spr={self.sectors_per_read}"
        return "SYSLINUX " + disks.SYSLINUX_METHODS[self.method]


def file_minimum(disk, file_name):
    """ceil(sectors / 127) for each contiguous run of the file, plus the metadata reads."""
    return sum(math.ceil(count / MAX_SECTORS_PER_COMMAND) for _, count in disk.runs[file_name]) + disk.metadata


def start_machine(case, work, icount):
    """Lays the case's disk out, starts QEMU and waits for the menu."""
    disk_path = work.file("boot.img")
    subprocess.run(["cp", "--sparse=always", case.disk.path, disk_path], check=True, timeout=300)
    if case.loader == "tolvin":
        compose(disk_path, "itemCount=2", "autoBoot=1", f"timeoutTicks={MENU_TIMEOUT_TICKS}", "defaultEntry=1",
                f"sectorsPerRead={case.sectors_per_read}", "entry1.partitionNumber=0", "entry1.source=1",
                "entry1.bootType=0", f"entry1.fileName=/{case.file_name}")
    m = Machine(work, disk_path)
    if icount:
        # ide_reset is on from the start only so that the trace file is open when
        # the measured events are switched on at the choice.
        m.cmd += ["-icount", "shift=0", "-trace", f"enable=ide_reset,file={work.file('trace.log')}",
                  "-gdb", f"unix:{work.file('gdb.sock')},server=on,wait=off"]
    return m


def wait_menu(case, m):
    if case.loader == "tolvin":
        m.wait_menu(timeout=60)
    else:
        m.wait_text("boot:", timeout=60)


class Result:
    """A case's boots: the commands of the first, the emulated times of all."""

    def __init__(self):
        self.measured = None
        self.seconds = []
        self.instructions = []
        self.report = ""
        self.varied = False


def measured_boot(case, work, result):
    """One boot under -icount: chooses the file and measures up to the jump."""
    for name in ("trace.log", "gdb.sock"):
        if os.path.exists(work.file(name)):
            os.remove(work.file(name))
    with start_machine(case, work, icount=True) as m:
        wait_menu(case, m)
        ebda = int.from_bytes(m.memory(BDA_EBDA_SEGMENT, 2), "little") * 16
        if ebda != disks.MEMORY_BOUND:
            raise RuntimeError(f"the BIOS put its data area at {ebda:#x}, not {disks.MEMORY_BOUND:#x}: "
                               "the largest file no longer ends at the memory bound")
        if case.loader == "syslinux":
            measure.tap_keys(m.qmp, *label(case.file_name, case.method))
            m.wait_text("boot: " + label(case.file_name, case.method))
            time.sleep(0.2)
        seconds, instructions = measure.mark_choice_and_jump(m, work.file("gdb.sock"),
                                                             lambda: measure.tap_keys(m.qmp, "ret"))
        match = m.wait_for(lambda: REPORT.search(m.debug_output()), 60, "the payload's report")
        m.process.wait(timeout=30)
    measured = measure.Measured(measure.parse_trace(work.file("trace.log")), case.disk.file_lbas(case.file_name))
    if result.measured is None:
        result.measured = measured
    elif measured.shape != result.measured.shape:
        result.varied = True
    result.seconds.append(seconds)
    result.instructions.append(instructions)
    verdict = f"{match.group(3)} at {int(match.group(2), 16):X}"
    if result.report and result.report != verdict:
        verdict = "differs"
    result.report = verdict


def menu_cpu(case, work, seconds):
    """Host CPU share of QEMU while the menu waits, in a plain boot (TCG
    without -icount, as the boot tests run): -icount keeps the host busy
    even while the guest halts."""
    with start_machine(case, work, icount=False) as m:
        wait_menu(case, m)
        time.sleep(0.5)
        return measure.cpu_share(m.process.pid, seconds)


COLUMNS = [  # heading, width, value of (case, result, minimum)
    ("file system", 11, lambda c, r, mn: c.disk.name),
    ("file", 8, lambda c, r, mn: c.file_name),
    ("loader", 17, lambda c, r, mn: c.loader_name),
    ("cmds", 5, lambda c, r, mn: str(r.measured.commands) + ("*" if r.varied else "")),
    ("writes", 6, lambda c, r, mn: str(r.measured.writes)),
    ("data", 5, lambda c, r, mn: str(r.measured.data_commands)),
    ("other", 5, lambda c, r, mn: str(r.measured.commands - r.measured.data_commands)),
    ("sect/cmd", 8, lambda c, r, mn: f"{r.measured.sectors_per_data_command:.1f}"),
    ("min", 4, lambda c, r, mn: str(mn)),
    ("ratio", 6, lambda c, r, mn: f"{r.measured.commands / mn:.2f}"),
    ("emul ms", 8, lambda c, r, mn: f"{1000 * min(r.seconds):.3f}"),
    ("spread", 6, lambda c, r, mn: f"{1000 * (max(r.seconds) - min(r.seconds)):.3f}"),
    ("Minstr", 7, lambda c, r, mn: f"{min(r.instructions) / 1e6:.3f}"),
    ("payload", 10, lambda c, r, mn: r.report),
]


def row(values):
    return "  ".join(v.ljust(w) if i < 3 or i == len(COLUMNS) - 1 else v.rjust(w)
                     for i, (v, (_, w, _)) in enumerate(zip(values, COLUMNS))).rstrip()


def print_legend(runs, cpu_seconds):
    print(f"""
Columns (counted from the choice to the jump; {runs} boot(s) per row):
  cmds      IDE commands the BIOS issued (QEMU trace event ide_exec_cmd), reads and writes
            (* : the boots of this row did not issue the same commands)
  writes    of those, commands that wrote sectors
  data      commands whose sectors all belong to the file; other = the rest (boot sector,
            directories, FAT, MFT and index records, the loader's own modules, sector 0 ...)
  sect/cmd  sectors per data command
  min       the physical minimum: ceil(sectors of each contiguous run of the file / 127)
            + the metadata reads (FAT: boot sector, one directory sector, one FAT sector;
            NTFS: boot sector, root MFT record, one index record if the root keeps its index
            in index records, the file's MFT record); 127 sectors is the largest count every
            extended-read BIOS accepts
  ratio     cmds / min
  emul ms   emulated time between the marks, the least of the boots: the ACPI PM timer
            (QEMU's virtual clock, which under -icount shift=0 advances 1 ns per guest
            instruction, and with the host's clock only while the processor halts), read while
            the machine stands at each mark. The choice is the entry into the BIOS keyboard
            interrupt handler, the jump the first execution of 0000:7C00 with the payload in
            place (GDB breakpoints). The BIOS polls the disk status while QEMU completes each
            sector read in a host thread; those polls are the part that varies between boots
  spread    largest minus least emulated time of the boots
  Minstr    guest instructions executed between the marks (QMP query-replay), millions
  payload   the payload's own verdict: OK when every byte arrived (two-sum checksum), and
            where it was loaded
SYSLINUX:
{SYSLINUX_METHOD}""")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("compose_tool")
    parser.add_argument("--runs", type=int, default=3, help="measured boots per row (default 3)")
    parser.add_argument("--cpu-seconds", type=float, default=3.0)
    parser.add_argument("--sectors-per-read", type=int, nargs="+", default=[63, 127])
    parser.add_argument("--only", choices=list(FILE_SYSTEMS), action="append",
                        help="measure this file system only (repeatable)")
    args = parser.parse_args()
    os.environ["TOLVIN_E2E_COMPOSE"] = os.path.abspath(args.compose_tool)

    work_path = tempfile.mkdtemp(prefix="tolvin-bench-")
    failures = 0
    try:
        work = Work(work_path)
        started = time.monotonic()
        payloads = disks.build_payloads(work_path)
        print(row([h for h, _, _ in COLUMNS]))
        print(row(["-" * w for _, w, _ in COLUMNS]))
        cpu_cases = []
        for fs_name in args.only or FILE_SYSTEMS:
            try:
                disk = disks.make_disk(work_path, fs_name, payloads)
            except Exception as e:          # one file system's tools failing leaves the others
                print(f"{fs_name}: disk not built: {e}")
                failures += 1
                continue
            for file_name in FILES:
                cases = [Case(disk, file_name, "tolvin", n) for n in args.sectors_per_read]
                cases += [Case(disk, file_name, "syslinux", method=k) for k in disks.SYSLINUX_METHODS]
                for case in cases:
                    minimum = file_minimum(disk, file_name)
                    result = Result()
                    try:
                        for _ in range(args.runs):
                            measured_boot(case, work, result)
                    except Exception as e:
                        print(row([case.disk.name, file_name, case.loader_name]) + f"  failed: {e}", flush=True)
                        failures += 1
                        continue
                    print(row([f(case, result, minimum) for _, _, f in COLUMNS]), flush=True)
            if not cpu_cases:
                cpu_cases = [Case(disk, next(iter(FILES)), "tolvin", args.sectors_per_read[0]),
                             Case(disk, next(iter(FILES)), "syslinux", method="c")]
                cpu = {}
                for case in cpu_cases:
                    try:
                        cpu[case.loader] = f"{100 * menu_cpu(case, work, args.cpu_seconds):.1f} %"
                    except Exception as e:
                        cpu[case.loader] = f"failed: {e}"
                        failures += 1
            os.remove(disk.path)
        print_legend(args.runs, args.cpu_seconds)
        if cpu_cases:
            print(f"\nHost CPU while the menu waits (a 60 s countdown; QEMU's utime+stime from /proc over "
                  f"{args.cpu_seconds:g} s, TCG without -icount, in % of one core):")
            print(f"  TOLVIN {cpu['tolvin']}   SYSLINUX {cpu['syslinux']}")
        cpu_model = os.environ.get("TOLVIN_E2E_CPU", "486")
        print(f"\n{time.monotonic() - started:.0f} s; QEMU {qemu_version()}, SeaBIOS, -machine pc -m 32 "
              f"-cpu {cpu_model}, IDE disk")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work_path, ignore_errors=True)


def qemu_version():
    out = subprocess.run(["qemu-system-i386", "--version"], capture_output=True, text=True, timeout=60).stdout
    return out.split("\n")[0].replace("QEMU emulator version ", "")


if __name__ == "__main__":
    sys.exit(main())
