"""What the boot-speed benchmark observes in QEMU.

Marks. The choice is the moment the key reaches the machine: the first entry
into the BIOS's keyboard interrupt handler (INT 09h) after the key is sent.
The jump is the first time the processor executes 0000:7C00 while the loaded
payload lies there. Both are GDB breakpoints (QEMU's gdbstub) that stop the
machine.

Emulated time. While the machine stands at a mark, the ACPI PM timer (a
3.58 MHz counter on QEMU's virtual clock, read through the monitor's port
read) and the BIOS tick count are taken; under -icount shift=0 the virtual
clock advances 1 ns per executed instruction and follows the host's clock
only while the processor halts, so the difference between the marks does not
depend on how fast the host runs. QMP's query-replay gives the instruction
count too. What does vary from run to run is the BIOS's polling of the disk
status while QEMU completes each sector read in a host thread.

Disk commands are QEMU's ide_exec_cmd trace events, switched on (with
ide_sector_read and ide_sector_write, which give each command's sectors) at
the choice, while the machine stands, so the trace holds exactly the commands
from the choice to the jump.
"""

import os
import re
import socket
import time

from bootlib import connect_unix

TRACE_EVENTS = ("ide_exec_cmd", "ide_sector_read", "ide_sector_write")
INT09_VECTOR = 0x24
BDA_TICKS = 0x46C                # BIOS timer ticks, 18.2 a second
TICK_SECONDS = 65536 / 1193182
PM_TIMER_PORT = 0x608            # ACPI PM timer of QEMU's PIIX4 as SeaBIOS sets it up
PM_TIMER_HZ = 3579545
PM_TIMER_MASK = 0xFFFFFF
JUMP_ADDRESS = 0x7C00
PAYLOAD_MAGIC = b"TLPL"          # at offset 2 of the payload (tests/e2e/fileload_payload.asm)


class GdbStub:
    """A minimal client of QEMU's GDB remote protocol: software breakpoints,
    continue, wait for a stop, detach."""

    def __init__(self, path, timeout=20):
        self.sock = connect_unix(path, timeout)
        self.sock.settimeout(timeout)
        self.buffer = b""
        # QEMU stops the machine when a debugger attaches and says so with a
        # stop packet of its own; the answer to "?" follows. Take both.
        self.request("?")
        self.sock.settimeout(0.3)
        try:
            while True:
                self._packet()
        except socket.timeout:
            pass
        self.sock.settimeout(timeout)

    def _send(self, data):
        packet = b"$" + data.encode() + b"#" + b"%02x" % (sum(data.encode()) & 0xFF)
        self.sock.sendall(packet)

    def _packet(self):
        """Next packet's data (acknowledged); skips acks."""
        while True:
            start = self.buffer.find(b"$")
            end = self.buffer.find(b"#", start)
            if start >= 0 and end >= 0 and len(self.buffer) >= end + 3:
                data = self.buffer[start + 1:end].decode()
                self.buffer = self.buffer[end + 3:]
                self.sock.sendall(b"+")
                return data
            chunk = self.sock.recv(4096)
            if not chunk:
                raise RuntimeError("the GDB stub closed the connection")
            self.buffer += chunk

    def request(self, data):
        self._send(data)
        return self._packet()

    def set_breakpoint(self, address, on=True):
        reply = self.request(f"{'Z' if on else 'z'}0,{address:x},1")
        if reply != "OK":
            raise RuntimeError(f"the GDB stub refused a breakpoint at {address:#x}: {reply!r}")

    def resume(self):
        self._send("c")

    def wait_stop(self, timeout, what):
        self.sock.settimeout(timeout)
        try:
            reply = self._packet()
        except socket.timeout:
            raise RuntimeError(f"the machine did not reach {what} within {timeout} s") from None
        if not reply.startswith(("T", "S")):
            raise RuntimeError(f"unexpected stop reply {reply!r}")
        return reply

    def detach(self):
        self.request("D")
        self.sock.close()


def tap_keys(qmp, *qcodes):
    """Presses and releases each key at once. (QMP send-key spaces its events
    by timers on the virtual clock, which under -icount can run far slower
    than the host's, so that a key would reach the machine late.)"""
    for qcode in qcodes:
        key = {"type": "qcode", "data": qcode}
        qmp.execute("input-send-event", events=[{"type": "key", "data": {"down": down, "key": key}}
                                                for down in (True, False)])


def icount(qmp):
    return qmp.execute("query-replay")["icount"]


def set_trace(qmp, on):
    for name in TRACE_EVENTS:
        qmp.execute("trace-event-set-state", name=name, enable=on)


def cpu_seconds(pid):
    """User + system CPU time of a process, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    """The share of one host core the process used over the next `seconds`."""
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


_COMMAND = re.compile(r"ide_exec_cmd .*cmd 0x([0-9a-fA-F]+)")
_SECTOR = re.compile(r"ide_sector_(read|write) sector=(\d+) nsectors=(\d+)")


class Command:
    def __init__(self, code):
        self.code = code
        self.lbas = []
        self.writes = False


def parse_trace(path):
    """The disk commands in the trace, each with the sectors it moved."""
    commands = []
    with open(path, errors="replace") as f:
        for line in f:
            m = _COMMAND.search(line)
            if m:
                commands.append(Command(int(m.group(1), 16)))
                continue
            m = _SECTOR.search(line)
            if m and commands:
                first, count = int(m.group(2)), int(m.group(3))
                commands[-1].lbas.extend(range(first, first + count))
                commands[-1].writes |= m.group(1) == "write"
    return commands


class Measured:
    """The disk commands of one boot from the choice to the jump."""

    def __init__(self, commands, file_lbas):
        data = [c for c in commands if c.lbas and set(c.lbas) <= file_lbas]
        self.commands = len(commands)
        self.writes = sum(1 for c in commands if c.writes)
        self.data_commands = len(data)
        self.data_sectors = sum(len(c.lbas) for c in data)
        self.sectors_per_data_command = self.data_sectors / len(data) if data else 0.0
        self.shape = [(c.code, tuple(c.lbas)) for c in commands]


def mark_choice_and_jump(machine, gdb_path, send_choice, timeout=60):
    """Sends the choosing key and measures up to the jump. Returns the
    emulated seconds and the instructions between the marks. The machine must
    be running its menu."""
    offset, segment = (int.from_bytes(machine.memory(INT09_VECTOR, 4)[i:i + 2], "little") for i in (0, 2))
    keyboard_handler = segment * 16 + offset
    gdb = GdbStub(gdb_path)
    gdb.set_breakpoint(keyboard_handler)
    gdb.resume()
    send_choice()
    gdb.wait_stop(timeout, "the keyboard interrupt")
    at_choice = clocks(machine)
    set_trace(machine.qmp, True)
    gdb.set_breakpoint(keyboard_handler, on=False)
    gdb.set_breakpoint(JUMP_ADDRESS)
    while True:
        gdb.resume()
        gdb.wait_stop(timeout, "the payload at 0000:7C00")
        if machine.memory(JUMP_ADDRESS + 2, 4) == PAYLOAD_MAGIC:
            break
    at_jump = clocks(machine)
    set_trace(machine.qmp, False)
    gdb.set_breakpoint(JUMP_ADDRESS, on=False)
    gdb.detach()
    return elapsed(at_choice, at_jump)


def clocks(machine):
    """(ACPI PM timer, BIOS tick count, instructions executed) of the standing machine."""
    reply = machine.qmp.execute("human-monitor-command", **{"command-line": f"i /w {PM_TIMER_PORT:#x}"})
    pm_timer = int(reply.split("=")[1], 16) & PM_TIMER_MASK
    ticks = int.from_bytes(machine.memory(BDA_TICKS, 4), "little")
    return pm_timer, ticks, icount(machine.qmp)


def elapsed(start, end):
    """(emulated seconds, instructions) from one clocks() reading to another.
    The PM timer wraps every 4.7 s; the BIOS ticks tell how often it did."""
    pm = ((end[0] - start[0]) & PM_TIMER_MASK) / PM_TIMER_HZ
    by_ticks = (end[1] - start[1]) * TICK_SECONDS
    period = (PM_TIMER_MASK + 1) / PM_TIMER_HZ
    wraps = max(0, round((by_ticks - pm) / period))
    return pm + wraps * period, end[2] - start[2]
