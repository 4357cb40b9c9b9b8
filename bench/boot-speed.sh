#!/usr/bin/env bash
# Boot-speed benchmark: TOLVIN and SYSLINUX load the same file from the same
# FAT32 and NTFS disks in QEMU; prints a table (see bench/README.md). Not a
# test: run it by hand. Takes a few minutes.
#
#   bash bench/boot-speed.sh [--build DIR] [--runs N] [--cpu-seconds S]
#                            [--sectors-per-read N ...] [--only "FAT32 4K" ...]
#
# --build DIR: the native build tree whose loader is measured (default build/;
# configured and built here when the compose tool is missing or out of date).
# Missing tools are installed with apt-get when running as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

# command: Debian package
declare -A tools=(
  [qemu-system-i386]=qemu-system-x86 [nasm]=nasm [python3]=python3 [cmake]=cmake [ninja]=ninja-build
  [mkfs.fat]=dosfstools [mcopy]=mtools [sfdisk]=fdisk [mkntfs]=ntfs-3g [ntfs-3g]=ntfs-3g
  [ntfsinfo]=ntfs-3g [losetup]=mount [syslinux]=syslinux [extlinux]=extlinux
)
missing=()
for tool in "${!tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("${tools[$tool]}")
done
[ -f /usr/lib/syslinux/modules/bios/chain.c32 ] && [ -f /usr/lib/syslinux/mbr/mbr.bin ] \
  || missing+=(syslinux-common)
if [ ${#missing[@]} -gt 0 ]; then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
  if [ "$(id -u)" -ne 0 ]; then
    echo "boot-speed: missing packages: ${missing[*]} (install them, or run as root)" >&2
    exit 1
  fi
  echo "boot-speed: installing ${missing[*]}" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
for tool in "${!tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "boot-speed: $tool is still missing" >&2; exit 1; }
done

quiet() {   # runs a build step, showing its output only when it fails
  local out
  if ! out=$("$@" 2>&1); then
    printf '%s\n' "$out" >&2
    echo "boot-speed: failed: $*" >&2
    exit 1
  fi
}
if [ ! -f "$build/CMakeCache.txt" ]; then
  quiet cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_WERROR=ON
fi
quiet cmake --build "$build" --target tolvin_e2e_compose
cd "$root/bench"
exec python3 boot_speed.py "$build/tests/tolvin_e2e_compose" "${args[@]}"
