#!/usr/bin/env bash
# The disk the configuration dialog is tested on: no loader, two partition
# lines, and the boot-test payload as PAYLOAD.BIN on the FAT16 partition.
# usage: make-disk.sh DISK PAYLOAD.bin
#   slot 0  FAT16 (0x06) LBA 2048,  32768 sectors, mkfs.fat, PAYLOAD.BIN (id GUIFILE)
#   slot 1  Linux (0x83) LBA 34816, 16384 sectors, no file system
set -euo pipefail
disk=$1 payload=$2
rm -f "$disk"
truncate -s 32M "$disk"
sfdisk -q "$disk" <<'TABLE'
label: dos
label-id: 0x5eed1e55
start=2048, size=32768, type=6
start=34816, size=16384, type=83
TABLE
mkfs.fat -F 16 -n GUIFAT --offset 2048 -h 2048 "$disk" $((32768 / 2)) >/dev/null 2>&1
file=$(mktemp)
trap 'rm -f "$file"' EXIT
# The payload reports its id, kept at 0x1B0.
python3 - "$payload" "$file" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[0x1B0:0x1B8] = b"GUIFILE_"
open(sys.argv[2], "wb").write(data)
PY
MTOOLS_SKIP_CHECK=1 mcopy -i "$disk@@$((2048 * 512))" "$file" ::PAYLOAD.BIN
