#!/usr/bin/env python3
"""Builds a payload file for the file-boot tests.

    fileload_payload.py FIRST_SECTOR TAG SIZE OUT [--canary]

FIRST_SECTOR is the assembled fileload_payload.asm (512 bytes). The file gets
the length and the tag in its header, a body that differs from sector to
sector (so that a sector loaded twice or in the wrong order is noticed), and
the two-sum checksum that the payload verifies at run time. With --canary the
body repeats a marker text instead, which a test looks for in memory that a
load must not reach.
"""
import struct
import sys

CODE_START, CODE_END, BODY_START, TRAILER = 0x20, 0x1BE, 0x200, 8
CANARY = b"CANARY-OVERRUN!!"


def body_bytes(count, canary):
    if canary:
        return (CANARY * (count // len(CANARY) + 1))[:count]
    out = bytearray(count)
    state = 0x12345678
    for i in range(count):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out[i] = (state >> 16) & 0xFF
    return bytes(out)


def checksum(data):
    a = b = 0
    for byte in data:
        a = (a + byte) & 0xFFFFFFFF
        b = (b + a) & 0xFFFFFFFF
    return a, b


def build(first, tag, size, canary=False):
    if len(first) != BODY_START:
        raise SystemExit("first sector must be 512 bytes")
    if size < BODY_START + TRAILER:
        raise SystemExit("a payload needs at least %d bytes" % (BODY_START + TRAILER))
    head = bytearray(first)
    head[6:10] = struct.pack("<I", size)
    head[10:18] = tag.encode("ascii")[:8].ljust(8, b" ")
    body = body_bytes(size - BODY_START - TRAILER, canary)
    a, b = checksum(bytes(head[CODE_START:CODE_END]) + body)
    return bytes(head) + body + struct.pack("<II", a, b)


def main():
    args = [a for a in sys.argv[1:] if a != "--canary"]
    if len(args) != 4:
        raise SystemExit(__doc__)
    first_path, tag, size, out = args
    with open(first_path, "rb") as f:
        first = f.read()
    data = build(first, tag, int(size, 0), "--canary" in sys.argv)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
