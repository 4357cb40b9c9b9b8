#!/usr/bin/env bash
# The built-in demo: sets up, builds, lays out a 64 MiB disk image with an MBR
# partition table, a FAT32 and an ext4 file system, and runs the configurator's
# core on it: the partition list, the disk check, what sector 0 holds, and the
# MBR rebuild (which keeps the disk signature and the table).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" >/dev/null
bash "$root/scripts/build.sh" >/dev/null
tolvin=$root/build/tolvin
demo=$root/build/demo
mkdir -p "$demo"
img=$demo/disk.img
rm -f "$img"
truncate -s 64M "$img"
printf 'label: dos\nlabel-id: 0x70171717\n2048,40960,c,*\n,,83\n' | sfdisk -q "$img"
mkfs.fat -F 32 -n SYSTEM -h 2048 --offset 2048 "$img" 40960 >/dev/null 2>&1
mkfs.ext4 -q -L data -E offset=$((43008 * 512)) "$img" $(((131072 - 43008) / 2))k

run() { echo; echo "\$ tolvin $*"; "$tolvin" "$@"; }
run partitions "$img"
run check "$img"
run info "$img"
run rebuild-mbr --yes "$img"
run info "$img"
