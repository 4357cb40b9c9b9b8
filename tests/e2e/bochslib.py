"""Boot tests on a second BIOS: Debian's Bochs with its own BIOS (BIOS-bochs-latest)
and the LGPL VGA BIOS, headless.

Debian builds Bochs without the "nogui" display library, so the run uses the
"rfb" one told to wait for no viewer (timeout=0); its listening socket is kept
inside a network namespace of its own (unshare --net) when the tests run as
root. Port 0xE9 output goes to Bochs' standard output, where the payloads'
reports are read. Debian's Bochs has its debugger built in: the harness starts
the machine with "c" on standard input, and stops it with SIGINT to read memory
("writemem") or to put a key into the BIOS keyboard buffer ("setpmem").

    with Workdir() as w, BochsMachine(w, disk) as m:
        report = m.wait_payload()
"""

import os
import re
import shutil
import signal
import subprocess
import time

from bootlib import _payload_line, parse_payload

BOCHS_BIOS = "/usr/share/bochs/BIOS-bochs-latest"
VGA_BIOS = "/usr/share/vgabios/vgabios.bin"
BIOS_DATA = 0x400
# The BIOS keyboard buffer: head and tail pointers (linear addresses), and the
# buffer's first and end offsets as the pointers hold them (from 0040:0000).
KEYBOARD_HEAD, KEYBOARD_TAIL, KEYBOARD_START, KEYBOARD_END = 0x41A, 0x41C, 0x1E, 0x3E
INT1C_VECTOR = 0x70


def bochs_available():
    return shutil.which("bochs") is not None and os.path.exists(BOCHS_BIOS) and os.path.exists(VGA_BIOS)


class BochsMachine:
    """One Bochs run with disk as the first hard disk (BIOS drive 0x80) and
    second_disk, when given, as the second one (0x81)."""

    def __init__(self, work, disk, timeout=60, second_disk=None):
        self.work = work
        self.timeout = timeout
        self.rc = work.file("bochsrc")
        self.out = work.file("bochs.out")
        self.prompts = 1          # the debugger's prompt counter: "<bochs:N>"
        with open(self.rc, "w") as f:
            f.write("\n".join([
                'display_library: rfb, options="timeout=0"',
                f"romimage: file={BOCHS_BIOS}",
                f"vgaromimage: file={VGA_BIOS}",
                "megs: 32",
                f"ata0-master: type=disk, path={disk}, mode=flat",
                *([f"ata0-slave: type=disk, path={second_disk}, mode=flat"] if second_disk else []),
                "boot: disk",
                "port_e9_hack: enabled=1",
                "clock: sync=none, time0=local",
                "speaker: enabled=0",
                "sound: waveoutdrv=dummy, waveindrv=dummy, midioutdrv=dummy",
                f"log: {work.file('bochs.log')}",
                ""]))
        self.process = None

    def __enter__(self):
        cmd = ["bochs", "-q", "-f", self.rc]
        if os.geteuid() == 0 and shutil.which("unshare"):
            cmd = ["unshare", "--net"] + cmd
        self.stdout = open(self.out, "wb")
        self.process = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=self.stdout,
                                        stderr=subprocess.DEVNULL, cwd=self.work.path)
        self.wait_prompt()
        self.command("c")
        self.started = time.time()
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            try:
                self.stop()
                self.process.stdin.write(b"q\n")
                self.process.stdin.flush()
                self.process.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired, AssertionError):
                self.process.kill()
                self.process.wait()
        self.process.stdin.close()
        self.stdout.close()

    # --- the debugger ---
    def output(self):
        with open(self.out, "rb") as f:
            return f.read().decode("latin-1")

    def wait_for(self, predicate, what, timeout=None):
        deadline = time.time() + (timeout or self.timeout)
        while time.time() < deadline:
            value = predicate()
            if value:
                return value
            if self.process.poll() is not None:
                raise AssertionError(f"Bochs ended while waiting for {what}: {self.output()[-2000:]!r}")
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}: {self.output()[-2000:]!r}")

    def wait_prompt(self, timeout=None):
        prompt = f"<bochs:{self.prompts}>"
        self.wait_for(lambda: prompt in self.output(), f"the debugger's prompt {prompt}", timeout)

    def command(self, text):
        """One debugger command; waits for the next prompt, except after "c",
        where it waits until the debugger has read the line (its echo) and a
        moment more: an interrupt that reaches the debugger while it still reads
        the line throws the line away, and the machine would never run on."""
        echo = f"<bochs:{self.prompts}> {text}"
        self.process.stdin.write(text.encode() + b"\n")
        self.process.stdin.flush()
        self.prompts += 1
        if text == "c":
            self.wait_for(lambda: echo in self.output(), "the debugger to take 'c'")
            time.sleep(0.1)
        else:
            self.wait_prompt()

    def stop(self):
        """Breaks into the debugger (the machine stands still until resume)."""
        for _ in range(3):
            self.process.send_signal(signal.SIGINT)
            try:
                return self.wait_prompt(timeout=5)
            except AssertionError:
                if self.process.poll() is not None:
                    raise
        self.wait_prompt()

    def resume(self):
        self.command("c")

    def memory(self, address, size):
        """size bytes of memory from the linear address (the machine must be stopped)."""
        path = self.work.file("bochs-memory.bin")
        if os.path.exists(path):
            os.remove(path)
        self.command(f'writemem "{path}" {address:#x} {size}')
        self.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) == size, "the memory dump")
        with open(path, "rb") as f:
            return f.read()

    def put_key(self, word):
        """Puts a key word (scan code high) into the BIOS keyboard buffer (machine stopped)."""
        tail = int.from_bytes(self.memory(KEYBOARD_TAIL, 2), "little")
        self.command(f"setpmem {BIOS_DATA + tail:#x} 2 {word:#x}")
        following = tail + 2 if tail + 2 < KEYBOARD_END else KEYBOARD_START
        self.command(f"setpmem {KEYBOARD_TAIL:#x} 2 {following:#x}")

    # --- what the guest reports ---
    def debug_output(self):
        """Port 0xE9 output (with the debugger's own lines, which the reports never share)."""
        return self.output()

    def wait_payload(self):
        line = self.wait_for(lambda: _payload_line(self.output()), "the payload's report")
        return parse_payload(line)

    def wait_text(self, text):
        """Stops the machine once text stands on the screen (polled, resuming between looks)."""
        def on_screen():
            self.stop()
            memory = self.memory(0xB8000, 4000)
            if text.encode() in memory[::2]:
                return True
            self.resume()
            time.sleep(0.2)
            return False
        return self.wait_for(on_screen, repr(text))

    def menu_hooked(self):
        offset, segment = (int.from_bytes(self.memory(INT1C_VECTOR + i, 2), "little") for i in (0, 2))
        return segment == 0 and 0x0800 <= offset < 0x23F0


def file_report(output):
    """The file payload's report (tests/e2e/fileload_payload.asm): (tag, address, verdict) or None."""
    m = re.search(r"TOLVIN-PAYLOAD (.{8}) at ([0-9A-F]{8}) (OK|BAD)\n", output)
    return (m.group(1).rstrip(), int(m.group(2), 16), m.group(3)) if m else None
