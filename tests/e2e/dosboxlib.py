"""Boot tests on a third BIOS: Debian's DOSBox (0.74), whose BIOS has no INT 13h
extensions and converts CHS with the geometry it was given.

The disk image is mounted as the first hard disk and booted from the
configuration's [autoexec] (imgmount 2 ... -fs none -size 512,63,H,C, then
boot -l C), headless through SDL's dummy video and audio drivers, or on a
virtual display of its own (VirtualDisplay: Xvfb on a free display number),
where the screen is read from screenshots of its window and keys go in
through XTEST (xdotool). DOSBox has no debug console: the payload writes its
report into a sector of the disk's first track as well
(install_payload(..., report_sector=N)), which the harness reads from the
image file.

    with Workdir() as w, DosboxMachine(w, disk, heads=16) as m:
        report = m.wait_report(REPORT_SECTOR)
"""

import os
import shutil
import subprocess
import time

from bootlib import SECTOR, disk_report, parse_ppm

XVFB_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui", "xvfb.sh")

SECTORS_PER_TRACK = 63


def dosbox_available():
    return shutil.which("dosbox") is not None


class VirtualDisplay:
    """An Xvfb of the test's own (tests/gui/xvfb.sh); name is ":N"."""

    def __init__(self, work):
        self.state = work.file("display")

    def __enter__(self):
        subprocess.run(["bash", XVFB_SCRIPT, "start", self.state], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(self.state, "display")) as f:
            self.name = ":" + f.read().strip()
        return self

    def __exit__(self, *exc):
        subprocess.run(["bash", XVFB_SCRIPT, "stop", self.state], check=False)


class DosboxMachine:
    """One DOSBox run with disk as BIOS drive 0x80 at the given number of
    heads, 63 sectors per track and as many cylinders as the image holds."""

    def __init__(self, work, disk, heads, display=None, timeout=60):
        self.work = work
        self.display = display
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
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=self.work.path)
        if self.display:
            env["DISPLAY"] = self.display.name
        else:
            env["SDL_VIDEODRIVER"] = "dummy"
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(["dosbox", "-conf", self.conf], cwd=self.work.path, env=env,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()

    # --- on a virtual display ---
    def _x(self, *args):
        return subprocess.run(args, check=True, capture_output=True, env=dict(os.environ, DISPLAY=self.display.name),
                              timeout=10).stdout

    def window(self):
        """The X window of this DOSBox (waits for it)."""
        deadline = time.time() + self.timeout
        while True:
            found = subprocess.run(["xdotool", "search", "--class", "dosbox"], capture_output=True,
                                   env=dict(os.environ, DISPLAY=self.display.name)).stdout.split()
            if found:
                return found[-1].decode()
            if time.time() > deadline or self.process.poll() is not None:
                raise AssertionError(f"no DOSBox window on {self.display.name}")
            time.sleep(0.1)

    def screendump(self):
        """(width, height, RGB bytes) of the emulated screen (DOSBox's window)."""
        return parse_ppm(self._x("import", "-depth", "8", "-window", self.window(), "ppm:-"))

    def wait_screen(self, predicate, what):
        """The first screendump for which predicate(screen) is true."""
        deadline = time.time() + self.timeout
        while time.time() < deadline:
            screen = self.screendump()
            if predicate(screen):
                return screen
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what} on DOSBox's screen")

    def send_keys(self, *keys):
        """X key names ("Down", "Return", "2") typed into DOSBox's window."""
        window = self.window()
        self._x("xdotool", "windowfocus", "--sync", window)
        for key in keys:
            self._x("xdotool", "key", "--delay", "100", key)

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
