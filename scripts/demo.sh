#!/usr/bin/env bash
# The main job from end to end, on a disk image:
#   - a 128 MiB disk (the boot tests' disk) with a FAT32 and an NTFS primary
#     partition and, in an extended partition, a FAT16 and a Linux logical
#     partition; each holds a small boot sector that says which one it is,
#     and the FAT32 volume also holds that program as the file HELLO.BIN;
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

# The disk: the boot tests' disk (tests/fixtures/make-boot.sh): FAT32 at 2048,
# NTFS at 75776, extended at 92160 with FAT16 (partition 4) at 94208 and Linux
# (partition 5, no file system) at 129024, made by mkfs.fat, mkntfs and sfdisk.
bash "$root/tests/fixtures/make-boot.sh" "$demo/fixtures" >/dev/null
rm -f "$img"
cp --sparse=always "$demo/fixtures/boot-parts.img" "$img"

# The boot sectors: the demo program with its name, keeping each volume's BPB.
nasm -f bin -o "$demo/hello.bin" "$root/scripts/demo/hello.asm"
hello=(python3 "$root/scripts/demo/hello_sectors.py" "$demo/hello.bin")
"${hello[@]}" file "$demo/HELLO.BIN" "file HELLO.BIN on FAT32"
mcopy -o -i "$img@@$((2048 * 512))" "$demo/HELLO.BIN" ::HELLO.BIN
"${hello[@]}" disk "$img" "2048=FAT32 primary" "75776=NTFS primary" "94208=FAT16 logical" "129024=Linux logical"

run() { echo; echo "\$ tolvin $*"; "$tolvin" "$@"; }
run partitions "$img"
rm -f "$demo/backup.bin"   # a backup is never overwritten: the one of an earlier run goes first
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
