"""Boot-test harness: disk images, QEMU + SeaBIOS, keys, screen, payload reports.

A boot test copies a fixture disk, composes a loader image onto it with the
core (tolvin_e2e_compose), boots it in QEMU and observes the result:

    with Workdir() as w:
        disk = w.copy_fixture("boot-parts.img")
        compose(disk, "itemCount=3", "entry1.partitionNumber=0", "autoBoot=0")
        install_payload(disk, 2048, "FAT32PBR")
        with Machine(w, disk) as m:
            m.wait_menu()
            m.send_key("ret")
            report = m.wait_payload()
            assert report["dx"] == 0x0080

Standard library only. The environment gives the tools and images:
  TOLVIN_E2E_COMPOSE   the compose tool
  TOLVIN_E2E_INTERRUPT the tool that stops an install or a restore at a chosen write
  TOLVIN_E2E_PAYLOADS  directory with payload.bin and chain_shim.bin
  TOLVIN_E2E_BLOBS     directory with the built boot programs (mbr.bin, loader.bin)
  TOLVIN_FIXTURES      directory with the run's disk images
  TOLVIN_E2E_CPU       QEMU CPU model (default 486)
"""

import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import time

SECTOR = 512
TEXT_MEMORY = 0xB8000
INT1C_VECTOR = 0x70
ROWS, COLUMNS = 25, 80
CELL_WIDTH, CELL_HEIGHT = 9, 16

# Run addresses of the loader (image offset X runs at 0x0600 + X).
RUN_BASE = 0x0600
AUX_CODE_START, AUX_CODE_END = RUN_BASE + 0x200, RUN_BASE + 0x1DF0
HEADER_FIELDS = {  # name: (image offset, size)
    "heads": (0x015, 2), "sectorsPerTrack": (0x017, 2), "bytesPerSector": (0x019, 2),
    "auxLba": (0x01B, 8), "itemCount": (0x023, 1), "highlightMode": (0x024, 1),
    "highlightBackground": (0x025, 1), "highlightForeground": (0x026, 1), "autoBoot": (0x027, 1),
    "timeoutTicks": (0x028, 2), "menuX": (0x02A, 1), "menuY": (0x02B, 1), "hideMenu": (0x02C, 1),
    "hotkeySelectsOnly": (0x02D, 1), "sectorsPerRead": (0x02E, 2), "defaultEntry": (0x030, 1),
    "lastSelected": (0x031, 1),
}

# The 16 text-mode colours as the VGA BIOS sets up the palette.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

# The screen dump's colours may be rounded by a few steps (6-bit DAC values, the
# display surface's format); a wrong colour is always far further off.
COLOUR_TOLERANCE = 6

BOOT_ERROR = "Boot error, press any key."


def env_path(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError(f"{name} is not set (run the boot tests through ctest)")
    return value


# --- disks --------------------------------------------------------------------------------

class Workdir:
    """A temporary directory for one test's disks and QEMU files."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="tolvin-boot-")
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.path, ignore_errors=True)

    def file(self, name):
        return os.path.join(self.path, name)

    def copy_fixture(self, name, as_name=None):
        target = self.file(as_name or name)
        subprocess.run(["cp", "--sparse=always", os.path.join(env_path("TOLVIN_FIXTURES"), name), target],
                       check=True)
        return target


def read_sectors(path, lba, count=1):
    with open(path, "rb") as f:
        f.seek(lba * SECTOR)
        return f.read(count * SECTOR)


def write_sectors(path, lba, data):
    with open(path, "r+b") as f:
        f.seek(lba * SECTOR)
        f.write(data)


def compose(disk, *settings, file=None, sector0_only=False):
    """Lays out a loader image (see compose_image.cpp) and writes it to disk."""
    cmd = [env_path("TOLVIN_E2E_COMPOSE"), disk]
    if file:
        cmd += ["--file", file]
    if sector0_only:
        cmd.append("--sector0-only")
    cmd += list(settings)
    subprocess.run(cmd, check=True)


def interrupted(disk, fault, operation, *files):
    """Runs the core's install (files: saved image, backup to write) or restore
    (files: backup) on disk, stopped at a write (see interrupt_writes.cpp):
    fault "none", "N" (the N-th write fails) or "Nshort" (half of it lands)."""
    subprocess.run([env_path("TOLVIN_E2E_INTERRUPT"), disk, fault, operation, *files], check=True)


def install_conventional_mbr(disk):
    """Sector 0 gets the conventional MBR program (bytes 0..439), keeping the
    disk signature and the partition table, as the MBR rebuild writes it."""
    with open(os.path.join(env_path("TOLVIN_E2E_BLOBS"), "mbr.bin"), "rb") as f:
        program = f.read()
    sector = read_sectors(disk, 0)
    write_sectors(disk, 0, program[:440] + sector[440:510] + b"\x55\xAA")


def payload_bytes(name="payload.bin"):
    with open(os.path.join(env_path("TOLVIN_E2E_PAYLOADS"), name), "rb") as f:
        return bytearray(f.read())


PAYLOAD_REPORT_SECTOR = 0x1A4


def install_payload(disk, lba, ident, whole=False, sector=None, report_sector=0):
    """Puts the test payload into the sector at lba. Unless whole is set, the
    sector's own bytes 0x03..0xFF and 0x1B8..0x1FD (a boot sector's parameter
    block, a partition table) stay. ident: up to 8 characters, reported back.
    report_sector: 1..63, a sector of the disk's first track (cylinder 0,
    head 0) that gets the report line too (see disk_report).
    Returns the sector as written."""
    payload = payload_bytes()
    payload[PAYLOAD_REPORT_SECTOR] = report_sector
    base = bytearray(sector if sector is not None else read_sectors(disk, lba))
    if whole:
        base = bytearray(payload)
    else:
        base[0:3] = payload[0:3]
        base[0x100:0x1B8] = payload[0x100:0x1B8]
        base[0x1FE:0x200] = payload[0x1FE:0x200]
    base[0x1B0:0x1B8] = ident.encode().ljust(8, b"_")[:8]
    write_sectors(disk, lba, bytes(base))
    return bytes(base)


SHIM_HEADS = 0x1FB        # heads served without extended services
SHIM_OPTIONS = 0x1FC      # flags, then the count of file sectors
SHIM_NO_EXTENSIONS = 1
SHIM_LOAD_FILE = 2
SHIM_LOG = 4
SHIM_NO_GEOMETRY = 8


def make_floppy(path, options=0, file_bytes=b"", boot_sector=None, heads=255):
    """A 1.44 MB floppy image: the chain shim (or boot_sector) in sector 0,
    file_bytes from sector 1 on. heads: of the geometry the shim serves
    with SHIM_NO_EXTENSIONS (63 sectors per track)."""
    sector = bytearray(boot_sector if boot_sector is not None else payload_bytes("chain_shim.bin"))
    count = (len(file_bytes) + SECTOR - 1) // SECTOR
    if boot_sector is None:
        sector[SHIM_HEADS] = heads
        sector[SHIM_OPTIONS] = options
        sector[SHIM_OPTIONS + 1] = count
    with open(path, "wb") as f:
        f.truncate(1474560)
        f.write(bytes(sector))
        f.write(file_bytes)
    return path


# --- the hand-over cases ------------------------------------------------------------------

# What the demo's menu boots on boot-parts.img (its make-boot.sh): a primary FAT32
# partition, the NTFS primary beyond the first cylinders, a FAT16 logical
# partition and a file on the FAT32 volume. (row, payload id, DH at hand-over)
HANDOVER_CASES = [(1, "PRIMARY", 0), (2, "NTFS", 1), (3, "LOGICAL", 4), (4, "FILE", 0)]
HANDOVER_FILE = "HANDOVER.BIN"


def handover_disk(work, report_sector=0):
    """A copy of boot-parts.img with the payload in the boot sectors of its
    FAT32 (LBA 2048), NTFS (75776) and logical FAT16 (94208) partitions and as
    the file HANDOVER.BIN of the FAT32 volume (report_sector: as for
    install_payload)."""
    disk = work.copy_fixture("boot-parts.img")
    for lba, ident in ((2048, "PRIMARY"), (75776, "NTFS"), (94208, "LOGICAL")):
        install_payload(disk, lba, ident, report_sector=report_sector)
    file = work.file(HANDOVER_FILE)
    with open(file, "wb") as f:
        f.write(payload_sector("FILE", report_sector))
    subprocess.run(["mcopy", "-o", "-i", f"{disk}@@{2048 * SECTOR}", file, "::" + HANDOVER_FILE], check=True)
    return disk


def handover_settings(row, *settings):
    """compose settings: the four hand-over entries, row booted at once."""
    return ["itemCount=5", "autoBoot=1", "timeoutTicks=0", f"defaultEntry={row}",
            "entry1.partitionNumber=0", "entry2.partitionNumber=1", "entry3.partitionNumber=4",
            "entry4.partitionNumber=0", "entry4.source=1", "entry4.fileName=" + HANDOVER_FILE, *settings]


# --- the expected menu --------------------------------------------------------------------

def header_of(image):
    return {name: int.from_bytes(image[off:off + size], "little") for name, (off, size) in HEADER_FIELDS.items()}


class MenuModel:
    """The cells one DrawMenu puts on the screen, from the image as composed:
    cells[(row, column)] = (code, glyph bytes or None for a plain space, attribute)."""

    def __init__(self, image, selected=None, overrides=None):
        h = header_of(image)
        h.update(overrides or {})
        self.header = h
        n = min(max(h["itemCount"], 2), 9)
        self.rows = n
        x, y = h["menuX"], h["menuY"]
        self.x, self.y = x, y
        self.selected = selected if selected is not None else h["lastSelected"]
        self.cells = {}
        self.code = 0
        self.drawn_row = 0

        def record(offset, cell):
            return bytes(image[offset + 16 * cell:offset + 16 * cell + 16]), image[offset + 0x1E0 + cell]

        def put(column, row, glyph, colour, plain=False):
            if self.code == 0x20:
                self.code = 0x21
            attribute = colour
            if self.drawn_row == self.selected and 1 <= column - x <= 23:
                attribute = highlight(attribute, h)
            if plain:
                self.cells[(row, column)] = (0x20, None, attribute)
            else:
                self.cells[(row, column)] = (self.code, glyph, attribute)
                self.code = (self.code + 1) & 0xFF

        for c in range(25):
            put(x + c, y, *record(0x2000, c))
        for r in range(1, n + 1):
            self.drawn_row = r
            self.code = 0x19
            put(x, y + r, *record(0x2200, 0))
            put(x + 24, y + r, *record(0x2200, 24))
        self.code = 0x1B
        for r in range(1, n + 1):
            self.drawn_row = r
            if r < n:
                for c in range(23):
                    put(x + 1 + c, y + r, *record(0x2800 + (r - 1) * 512, c))
            else:
                for c in range(19):
                    put(x + 1 + c, y + r, *record(0x2200, 1 + c))
                for c in range(4):
                    put(x + 20 + c, y + r, None, 0, plain=True)
        self.drawn_row = n + 1
        for c in range(25):
            put(x + c, y + n + 1, *record(0x2400, c))
        self.font = {code: glyph for code, glyph, _ in self.cells.values() if glyph is not None}

    def countdown_cells(self, image, seconds):
        digits = 0x2600
        colour = image[digits + 0x1E0]
        row = self.y + self.selected
        cells = {}
        for i, d in enumerate((seconds // 10, seconds % 10)):
            cells[(row, self.x + 26 + i)] = (0xFE + i, bytes(image[digits + 16 * d:digits + 16 * d + 16]), colour)
        return cells


def highlight(attribute, h):
    mode = h["highlightMode"]
    if mode == 0:
        return attribute | 0x80
    if mode == 1:
        return attribute | h["highlightBackground"]
    if mode == 2:
        return h["highlightForeground"]
    if mode == 3:
        return h["highlightForeground"] | h["highlightBackground"]
    return attribute


def seconds_for_ticks(ticks):
    q, r = divmod(ticks * 10, 182)
    return q + (1 if r >= 91 else 0)


# --- QEMU ---------------------------------------------------------------------------------

def connect_unix(path, timeout):
    """A stream socket connected to QEMU's server socket at path, retried
    until QEMU has created it (at most timeout seconds)."""
    deadline = time.time() + timeout
    while True:
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            sock.connect(path)
            return sock
        except OSError:
            sock.close()
            if time.time() > deadline:
                raise
            time.sleep(0.02)


class Qmp:
    def __init__(self, path, timeout=10):
        self.sock = connect_unix(path, timeout)
        self.reader = self.sock.makefile("r")
        self.reader.readline()  # greeting
        self.execute("qmp_capabilities")

    def execute(self, command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.sock.sendall((json.dumps(message) + "\n").encode())
        while True:
            line = self.reader.readline()
            if not line:
                raise RuntimeError(f"QMP closed during {command}")
            reply = json.loads(line)
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError(f"QMP {command}: {reply['error']}")

    def close(self):
        self.reader.close()
        self.sock.close()


# How the loader's disk is attached: each controller is a different INT 13h
# path in the BIOS. (QEMU device options; the disk is the drive "disk0".)
CONTROLLERS = {
    "ide": ["-device", "ide-hd,drive=disk0,bus=ide.0,unit=0"],
    "ahci": ["-device", "ahci,id=ahci", "-device", "ide-hd,drive=disk0,bus=ahci.0"],
    "usb-ehci": ["-device", "usb-ehci,id=usb", "-device", "usb-storage,drive=disk0,bus=usb.0"],
    "usb-xhci": ["-device", "qemu-xhci,id=usb", "-device", "usb-storage,drive=disk0,bus=usb.0"],
}


class Machine:
    """One QEMU run. disks: the loader's disk (drive 0x80), more disks after it.
    floppy: a floppy image; boot: SeaBIOS boot order ('c' disk, 'a' floppy, 'ca' ...).
    controller: how the loader's disk is attached (a key of CONTROLLERS).
    geometry: (cylinders, heads, sectors) the BIOS gives the first disk (default:
    QEMU's guess, which depends on the partition table; IDE and AHCI only).
    read_errors: {lba: times or None} read errors injected by QEMU's blkdebug."""

    def __init__(self, work, disk, floppy=None, boot=None, cpu=None, extra_disks=(), geometry=None,
                 read_errors=None, controller="ide"):
        self.work = work
        self.debug_log = work.file("debugcon.log")
        self.qmp_path = work.file("qmp.sock")
        self.cmd = ["qemu-system-i386", "-display", "none", "-nic", "none", "-machine", "pc", "-m", "32",
                    "-cpu", cpu or os.environ.get("TOLVIN_E2E_CPU", "486"), "-no-reboot",
                    "-debugcon", "file:" + self.debug_log,
                    "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
                    "-qmp", f"unix:{self.qmp_path},server=on,wait=off"]
        if read_errors:
            disk = "blkdebug:" + self._blkdebug_config(read_errors) + ":" + disk
        devices = list(CONTROLLERS[controller])
        if geometry:
            if not devices[-1].startswith("ide-hd,"):
                raise ValueError(f"no disk geometry through {controller}")
            cylinders, heads, sectors = geometry
            devices[-1] += f",cyls={cylinders},heads={heads},secs={sectors},bios-chs-trans=none"
        self.cmd += ["-drive", f"file={disk},format=raw,if=none,id=disk0", *devices]
        for i, extra in enumerate(extra_disks, start=1):
            self.cmd += ["-drive", f"file={extra},format=raw,if=ide,index={i}"]
        if floppy:
            self.cmd += ["-drive", f"file={floppy},format=raw,if=floppy,index=0"]
        self.cmd += ["-boot", "order=" + (boot or ("a" if floppy else "c"))]
        self.process = None
        self.qmp = None
        self.scratch = work.file("memory.bin")

    def _blkdebug_config(self, read_errors):
        """read_errors: {lba: times} -- reads of that sector fail the first
        `times` times (None: always)."""
        path = self.work.file("blkdebug.conf")
        with open(path, "w") as f:
            for lba, times in read_errors.items():
                for _ in range(times or 1):
                    f.write('[inject-error]\nevent = "read_aio"\nerrno = "5"\n'
                            f'sector = "{lba}"\nonce = "{"on" if times else "off"}"\n\n')
        return path

    def __enter__(self):
        for path in (self.debug_log, self.qmp_path):
            if os.path.exists(path):
                os.remove(path)
        self.process = subprocess.Popen(self.cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.qmp = Qmp(self.qmp_path)
        return self

    def __exit__(self, *exc):
        if self.qmp:
            try:
                self.qmp.execute("quit")
            except (RuntimeError, OSError):
                pass
            self.qmp.close()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stderr.close()

    # --- observation ---
    def memory(self, address, size):
        self.qmp.execute("pmemsave", val=address, size=size, filename=self.scratch)
        with open(self.scratch, "rb") as f:
            return f.read()

    def text_memory(self):
        return self.memory(TEXT_MEMORY, ROWS * COLUMNS * 2)

    def screen_text(self):
        """The 25 text rows as strings (character codes below 0x20 or above
        0x7E shown as '.')."""
        mem = self.text_memory()
        rows = []
        for r in range(ROWS):
            chars = mem[r * 160:(r + 1) * 160:2]
            rows.append("".join(chr(c) if 0x20 <= c < 0x7F else "." for c in chars))
        return rows

    def screen_contains(self, text):
        return any(text in row for row in self.screen_text())

    def screendump(self):
        """(width, height, RGB bytes) of the screen."""
        path = self.work.file("screen.ppm")
        self.qmp.execute("screendump", filename=path)
        with open(path, "rb") as f:
            return parse_ppm(f.read())

    def debug_output(self):
        try:
            with open(self.debug_log, "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return ""

    def send_key(self, *qcodes, hold_ms=50):
        keys = [{"type": "qcode", "data": q} for q in qcodes]
        self.qmp.execute("send-key", keys=keys, **{"hold-time": hold_ms})
        time.sleep(0.05)

    # --- waiting ---
    def wait_for(self, predicate, timeout=15, what="condition"):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = predicate()
            if value:
                return value
            if self.process.poll() is not None:
                raise AssertionError(f"QEMU ended while waiting for {what}: {self.debug_output()!r}")
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}; screen: {self.screen_text()}; "
                             f"debug port: {self.debug_output()!r}")

    def menu_hooked(self):
        """True while the loader's tick hook is installed: the INT 1Ch vector
        points into the loader's auxiliary code."""
        offset, segment = struct.unpack("<HH", self.memory(INT1C_VECTOR, 4))
        return segment == 0 and AUX_CODE_START <= offset < AUX_CODE_END

    def wait_menu(self, model=None, timeout=15):
        """Waits for the menu cycle to start (tick hook installed) and, given a
        MenuModel, until all of its cells carry their codes."""
        self.wait_for(self.menu_hooked, timeout, "the menu's tick hook")
        if model is not None:
            self.wait_for(lambda: self.cells_match_codes(model.cells), timeout, "the menu drawn")

    def cells_match_codes(self, cells):
        mem = self.text_memory()
        return all(mem[(r * COLUMNS + c) * 2] == code for (r, c), (code, _, _) in cells.items())

    def wait_text(self, text, timeout=15):
        return self.wait_for(lambda: self.screen_contains(text), timeout, repr(text))

    def wait_payload(self, timeout=15):
        """The payload's report as a dict: id (str) and registers (int)."""
        line = self.wait_for(lambda: _payload_line(self.debug_output()), timeout, "the payload's report")
        return parse_payload(line)

    def payload_reported(self):
        return _payload_line(self.debug_output()) is not None

    def shim_log(self):
        """The debug port's output after the chain shim handed over."""
        out = self.debug_output()
        return out.split("SHIM GO\n", 1)[1] if "SHIM GO\n" in out else out

    def disk_call_words(self):
        """AX of every INT 13h call for drive 0x80 the shim saw after it handed over."""
        out = self.shim_log()
        return [int(m.group(1), 16) for m in re.finditer(r"i13=([0-9A-F]{4})", out)]

    def disk_calls(self):
        """The shim's log of INT 13h calls for drive 0x80 after it handed over:
        a list of (function, lba or None)."""
        out = self.shim_log()
        calls = []
        for m in re.finditer(r"i13=([0-9A-F]{4})(?: @([0-9A-F]{8}))?", out):
            calls.append((int(m.group(1), 16) >> 8, int(m.group(2), 16) if m.group(2) else None))
        return calls

    def disk_reads(self):
        """The shim's log of extended reads (42h) after the hand-over: a list of
        (lba, buffer segment, buffer offset)."""
        out = self.shim_log()
        return [(int(lba, 16), int(segment, 16), int(offset, 16)) for lba, segment, offset in
                re.findall(r"i13=42[0-9A-F]{2} @([0-9A-F]{8})>([0-9A-F]{4})([0-9A-F]{4})", out)]

    def halted(self):
        """True when the processor stands in HLT (QEMU's register dump)."""
        text = self.qmp.execute("human-monitor-command", **{"command-line": "info registers"})
        return "HLT=1" in text


def parse_ppm(data):
    """(width, height, RGB bytes) of a binary PPM (P6, 8 bits a colour)."""
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(match.group(1)), int(match.group(2))
    return width, height, data[match.end():]


def _payload_line(text):
    m = re.search(r"PAYLOAD id=[^\n]*\n", text)
    return m.group(0) if m else None


def parse_payload(line):
    m = re.match(r"PAYLOAD id=(.{8})(.*)", line)
    report = {"id": m.group(1).rstrip("_")}
    for name, value in re.findall(r" (\w\w)=([0-9A-F]{4})", m.group(2)):
        report[name] = int(value, 16)
    return report


# --- pixels -------------------------------------------------------------------------------

def cell_pixel_errors(screen, cells, blink_mode=False):
    """Compares the first 8 pixel columns of each given cell with its glyph and
    attribute; returns a list of (row, column, description) for mismatches.
    blink_mode: skip cells whose attribute has the blink bit. The cells are
    9 or 8 pixels wide, as the screen's width says (80 columns)."""
    width, height, rgb = screen
    cell_width = width // COLUMNS
    errors = []
    for (row, column), (_, glyph, attribute) in sorted(cells.items()):
        if blink_mode and attribute & 0x80:
            continue  # QEMU draws the blink bit as background intensity: the attribute is checked instead
        fg = PALETTE[attribute & 0x0F]
        bg = PALETTE[(attribute >> 4) & 0x07]
        for y in range(CELL_HEIGHT):
            bits = glyph[y] if glyph is not None else 0
            for x in range(8):
                lit = bool(bits & (0x80 >> x))
                expected = fg if lit else bg
                px = column * cell_width + x
                py = row * CELL_HEIGHT + y
                offset = (py * width + px) * 3
                actual = tuple(rgb[offset:offset + 3])
                if any(abs(a - e) > COLOUR_TOLERANCE for a, e in zip(actual, expected)):
                    errors.append((row, column, f"pixel ({x},{y}) {actual} != {expected}"))
                    break
            else:
                continue
            break
    return errors


# --- partition tables on disk ---------------------------------------------------------------

def table_entry(sector, slot):
    """(status, type, start) of entry slot of a sector's partition table."""
    e = sector[0x1BE + 16 * slot:0x1BE + 16 * slot + 16]
    return e[0], e[4], struct.unpack_from("<I", e, 8)[0]


def set_table_entry(disk, lba, slot, status=None, type_=None, start=None):
    sector = bytearray(read_sectors(disk, lba))
    base = 0x1BE + 16 * slot
    if status is not None:
        sector[base] = status
    if type_ is not None:
        sector[base + 4] = type_
    if start is not None:
        struct.pack_into("<I", sector, base + 8, start)
    write_sectors(disk, lba, bytes(sector))


def payload_sector(ident, report_sector=0):
    """A whole sector holding the payload with its id (report_sector: as for
    install_payload)."""
    sector = payload_bytes()
    sector[PAYLOAD_REPORT_SECTOR] = report_sector
    sector[0x1B0:0x1B8] = ident.encode().ljust(8, b"_")[:8]
    return bytes(sector)


def disk_report(disk, report_sector):
    """The payload's report written to report_sector of the disk's first
    track, as parse_payload gives it, or None while there is none."""
    line = _payload_line(read_sectors(disk, report_sector - 1).decode("latin-1"))
    return parse_payload(line) if line else None
