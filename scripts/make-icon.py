#!/usr/bin/env python3
"""Draws the program's icon (a disk with a boot menu on it) as a Windows
.ico with 16x16 and 32x32 images in 32-bit colour.

usage: make-icon.py OUT.ico
"""
import struct
import sys

NAVY = (0x20, 0x3A, 0x80, 0xFF)
FRAME = (0x10, 0x1C, 0x40, 0xFF)
BAR = (0xE8, 0xEE, 0xF8, 0xFF)
PICK = (0xFF, 0xC8, 0x20, 0xFF)
CLEAR = (0, 0, 0, 0)


def pixel(x, y, n):
    """The colour at (x, y) of an n x n icon, y counted from the top."""
    s = n / 32.0
    inset, corner = 1 * s, 5 * s
    # A rounded square: the disk's face.
    cx = min(max(x + 0.5, inset + corner), n - inset - corner)
    cy = min(max(y + 0.5, inset + corner), n - inset - corner)
    d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
    if d2 > corner ** 2:
        return CLEAR
    if d2 > (corner - 1.2 * s) ** 2 or x < inset + s or x >= n - inset - s or y < inset + s or y >= n - inset - s:
        return FRAME
    # Four menu rows; the second one is the chosen entry.
    for row, top in enumerate((6, 12, 18, 24)):
        if top * s <= y < (top + 3) * s and 6 * s <= x < (26 - 4 * (row % 2)) * s:
            return PICK if row == 1 else BAR
    return NAVY


def image(n):
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in reversed(range(n)):   # bottom-up
        rows.append(b''.join(bytes((b, g, r, a)) for r, g, b, a in (pixel(x, y, n) for x in range(n))))
    mask_row = ((n + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(n)):
        bits = bytearray(mask_row)
        for x in range(n):
            if pixel(x, y, n)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + b''.join(rows) + bytes(mask)


def main():
    sizes = (16, 32)
    images = [image(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main()
