#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  nasm
  googletest libgtest-dev
  mingw-w64 g++-mingw-w64-i686
  wine wine32:i386 xvfb x11-utils imagemagick
  fonts-wine fonts-wqy-microhei locales
  qemu-system-x86
  dosfstools mtools ntfs-3g fdisk gdisk exfatprogs e2fsprogs
  grub-pc-bin syslinux syslinux-common   # real bytes of other boot loaders for the install's checks
  libfreetype-dev fonts-dejavu-core
  libfontconfig-dev fonts-wqy-zenhei   # a font for the characters DejaVu Sans lacks (Chinese)
  nlohmann-json3-dev
  python3
  lintian man-db   # the release packages: scripts/package.sh and their test
  bochs bochs-term bochsbios vgabios   # the second BIOS of the boot tests (bochs-term: its small display plugin)
  dosbox xdotool                       # the third BIOS of the boot tests (no INT 13h extensions); keys into its window
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "install-deps: all packages present"; exit 0; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: installed ${missing[*]}"
