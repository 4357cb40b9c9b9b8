#!/usr/bin/env bash
# The main job from end to end, on a disk image:
#   - a 128 MiB disk with a FAT32 and an NTFS primary partition and, in an
#     extended partition, a FAT16 and a Linux logical partition; each holds a
#     small boot sector that says which one it is, and the FAT32 volume also
#     holds that program as the file HELLO.BIN;
#   - tolvin install --config with the demo menu (scripts/demo/menu.json),
#     tolvin show, tolvin preview;
#   - the disk booted in QEMU (headless): a screenshot of the menu beside the
#     preview, the second entry picked by its hotkey, and what booted printed
#     and checked.
# Usage: scripts/demo.sh [--window]   (--window shows QEMU's window; needs a display)
# The test suite runs it as the test "demo" with TOLVIN_DEMO_TOLVIN (the
# command to use) and TOLVIN_DEMO_DIR (where to work) set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
window=()
case "${1:-}" in
  --window) window=(--window) ;;
  "") ;;
  *) echo "usage: scripts/demo.sh [--window]" >&2; exit 2 ;;
esac

if [ -n "${TOLVIN_DEMO_TOLVIN:-}" ]; then
  # Run by the test suite: the command is built, the tools are there.
  tolvin=$TOLVIN_DEMO_TOLVIN
  demo=${TOLVIN_DEMO_DIR:?TOLVIN_DEMO_DIR is not set}
else
  bash "$root/scripts/install-deps.sh" >/dev/null
  # Only what the demo needs: the native tolvin command.
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --target tolvin >/dev/null
  tolvin=$root/build/tolvin
  demo=$root/build/demo
fi
mkdir -p "$demo"
img=$demo/disk.img

# The disk: FAT32 at 2048, NTFS at 75776, extended at 92160 with FAT16 (partition 4)
# at 94208 and Linux (partition 5, no file system) at 129024.
rm -f "$img" "$img.ntfs"
truncate -s 128M "$img"
sfdisk -q "$img" <<'TABLE'
label: dos
label-id: 0x70171717
start=2048, size=73728, type=c, bootable
start=75776, size=16384, type=7
start=92160, size=65536, type=5
start=94208, size=32768, type=6
start=129024, size=20480, type=83
TABLE
mkfs.fat -F 32 -s 1 -n DEMOFAT32 --offset 2048 -h 2048 "$img" $((73728 / 2)) >/dev/null 2>&1
mkfs.fat -F 16 -n LOGICAL4 --offset 94208 -h 94208 "$img" $((32768 / 2)) >/dev/null 2>&1
truncate -s $((16384 * 512)) "$img.ntfs"
mkntfs -q -F -Q -L DEMONTFS -p 75776 -H 255 -S 63 "$img.ntfs" >/dev/null 2>&1
dd if="$img.ntfs" of="$img" bs=512 seek=75776 conv=notrunc,sparse status=none
rm -f "$img.ntfs"

# The boot sectors: the demo program with its name, keeping each volume's BPB
nasm -f bin -o "$demo/hello.bin" "$root/scripts/demo/hello.asm"
hello=(python3 "$root/scripts/demo/hello_sectors.py" "$demo/hello.bin")
"${hello[@]}" file "$demo/HELLO.BIN" "file HELLO.BIN on FAT32"
mcopy -o -i "$img@@$((2048 * 512))" "$demo/HELLO.BIN" ::HELLO.BIN
"${hello[@]}" disk "$img" "2048=FAT32 primary" "75776=NTFS primary" "94208=FAT16 logical" "129024=Linux logical"

run() { echo; echo "\$ tolvin $*"; "$tolvin" "$@"; }
run partitions "$img"
run install "$img" --config "$root/scripts/demo/menu.json" --backup "$demo/backup.bin"
run show "$img"
run preview "$img" "$demo/preview.png"
run save "$img" "$demo/menu.bin"

echo
echo "\$ boot $img in QEMU"
python3 "$root/scripts/demo_boot.py" "$img" "$demo/menu.bin" "$demo/screen.png" n "NTFS primary" "${window[@]}"
if command -v convert >/dev/null; then
  convert "$demo/screen.png" \( "$demo/preview.png" -background black -gravity center -extent 320x400 \) \
          +append "$demo/screen-and-preview.png"
  echo "the menu on screen beside tolvin preview: $demo/screen-and-preview.png"
fi
