#!/usr/bin/env python3
"""The demo's boot: starts the demo disk in QEMU (SeaBIOS), waits for the boot
menu, saves a screenshot of it, picks an entry by its hotkey and prints what
booted. Exits non-zero when something else booted.

Usage: demo_boot.py DISK SAVED_IMAGE SCREENSHOT.png HOTKEY EXPECTED [--window]
  SAVED_IMAGE  the installed configuration as `tolvin save` writes it (to know the menu)
  HOTKEY       the QEMU key code of the hotkey ("n", "2", "f2", ...)
  EXPECTED     the name the booted sector must say
  --window     show the QEMU window (needs a display) and wait a little at the end
"""

import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import bootlib  # noqa: E402

GREETING = "TOLVIN demo: booted "


def write_png(path, width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def booted_line(machine):
    out = machine.debug_output()
    start = out.find(GREETING)
    end = out.find("\n", start)
    return out[start + len(GREETING):end].strip() if start >= 0 and end >= 0 else None


def main():
    args = [a for a in sys.argv[1:] if a != "--window"]
    window = "--window" in sys.argv[1:]
    disk, saved, screenshot, hotkey, expected = args
    with open(saved, "rb") as f:
        model = bootlib.MenuModel(f.read())
    with bootlib.Workdir() as work:
        machine = bootlib.Machine(work, os.path.abspath(disk))
        if window:
            at = machine.cmd.index("-display")
            del machine.cmd[at:at + 2]
        with machine as m:
            m.wait_menu(model)
            width, height, rgb = m.screendump()
            write_png(screenshot, width, height, rgb)
            print(f"menu on screen: {screenshot} ({width}x{height})")
            print(f"pressing the hotkey '{hotkey}'")
            m.send_key(hotkey)
            booted = m.wait_for(lambda: booted_line(m), 15, "the booted system's greeting")
            print(f"booted: {booted}")
            if window:
                time.sleep(5)
    if booted != expected:
        print(f"demo: expected '{expected}' to boot, but '{booted}' did", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
