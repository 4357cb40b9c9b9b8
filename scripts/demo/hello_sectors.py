#!/usr/bin/env python3
"""Puts the demo's boot program (hello.asm, assembled) where the demo needs it.

  hello_sectors.py PROGRAM file OUT NAME          a 512-byte file that says NAME
  hello_sectors.py PROGRAM disk DISK LBA=NAME...  the boot sector at each LBA says NAME,
                                                  keeping its BPB and partition table
"""

import sys

NAME_OFFSET, NAME_END = 0x1A0, 0x1BE


def sector(code, name, old=bytes(512)):
    s = bytearray(old)
    s[0:3] = code[0:3]                              # the short jump over the BPB
    s[0x5A:0x5D] = code[0x5A:0x5D]                  # the near jump to the code
    s[0x100:NAME_OFFSET] = code[0x100:NAME_OFFSET]  # the code
    s[NAME_OFFSET:NAME_END] = name.encode().ljust(NAME_END - NAME_OFFSET, b"\0")
    s[0x1FE:0x200] = b"\x55\xaa"
    return bytes(s)


def main():
    program, mode, target, *rest = sys.argv[1:]
    code = open(program, "rb").read()
    if mode == "file":
        with open(target, "wb") as f:
            f.write(sector(code, rest[0]))
        return
    with open(target, "r+b") as f:
        for item in rest:
            lba, name = item.split("=", 1)
            f.seek(int(lba) * 512)
            old = f.read(512)
            f.seek(int(lba) * 512)
            f.write(sector(code, name, old))


if __name__ == "__main__":
    main()
