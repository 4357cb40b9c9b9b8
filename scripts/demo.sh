#!/usr/bin/env bash
# The built-in demo: sets up, builds, lays out a 64 MiB disk image with an
# MBR partition table and shows what the configurator reads from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" >/dev/null
bash "$root/scripts/build.sh" >/dev/null
demo=$root/build/demo
mkdir -p "$demo"
img=$demo/disk.img
rm -f "$img"
truncate -s 64M "$img"
printf 'label: dos\nlabel-id: 0x70171717\n2048,40960,c,*\n,,7\n' | sfdisk -q "$img"
echo "== tolvin info $img"
"$root/build/tolvin" info "$img"
