"""Boot tests on a third BIOS: Debian's DOSBox (0.74), whose BIOS has no INT 13h
extensions and converts CHS with the geometry it was given.

The disk image is mounted as the first hard disk and booted from the
configuration's [autoexec] (imgmount 2 ... -fs none -size 512,63,H,C, then
boot -l C), headless through SDL's dummy video and audio drivers. DOSBox has
no debug console: the payload writes its report into a sector of the disk's
first track as well (install_payload(..., report_sector=N)), which the harness
reads from the image file.

    with Workdir() as w, DosboxMachine(w, disk, heads=16) as m:
        report = m.wait_report(REPORT_SECTOR)
"""

import os
import shutil
import subprocess
import time

from bootlib import SECTOR, disk_report

SECTORS_PER_TRACK = 63


def dosbox_available():
    return shutil.which("dosbox") is not None


class DosboxMachine:
    """One DOSBox run with disk as BIOS drive 0x80 at the given number of
    heads, 63 sectors per track and as many cylinders as the image holds."""

    def __init__(self, work, disk, heads, timeout=20):
        self.work = work
        self.disk = disk
        self.timeout = timeout
        self.log = work.file("dosbox.log")
        self.conf = work.file("dosbox.conf")
        cylinders = os.path.getsize(disk) // (SECTOR * heads * SECTORS_PER_TRACK)
        with open(self.conf, "w") as f:
            f.write("\n".join([
                "[sdl]", "fullscreen=false", "output=surface",
                "[dosbox]", "machine=svga_s3", "memsize=16",
                "[cpu]", "core=normal", "cycles=max",
                "[mixer]", "nosound=true",
                "[speaker]", "pcspeaker=false", "tandy=off",
                "[sblaster]", "sbtype=none",
                "[gus]", "gus=false",
                "[midi]", "mpu401=none",
                "[autoexec]",
                f"imgmount 2 {disk} -t hdd -fs none -size {SECTOR},{SECTORS_PER_TRACK},{heads},{cylinders}",
                "boot -l C",
                ""]))
        self.process = None

    def __enter__(self):
        # HOME: DOSBox writes its default configuration there on a first start.
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=self.work.path)
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(["dosbox", "-conf", self.conf], cwd=self.work.path, env=env,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()

    def wait_report(self, report_sector):
        """The payload's report from report_sector (see bootlib.disk_report)."""
        deadline = time.time() + self.timeout
        while time.time() < deadline:
            report = disk_report(self.disk, report_sector)
            if report:
                return report
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        with open(self.log, "rb") as f:
            log = f.read().decode("latin-1")
        raise AssertionError(f"no payload report in sector {report_sector} within {self.timeout} s; "
                             f"DOSBox {'ended' if self.process.poll() is not None else 'still runs'}: {log[-2000:]}")
