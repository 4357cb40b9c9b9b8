#!/usr/bin/env bash
# Starts the built TOLVIN.exe under Wine with disk image files, so that a
# Linux user can configure a virtual machine's disk with the dialog program.
#
#   scripts/tolvin-gui.sh disk.img [more.img ...]
#
# The images are listed as "File: NAME (SIZE)". The Wine prefix
# ($TOLVIN_WINEPREFIX, by default ~/.local/share/tolvin/wineprefix) has the
# disk count of the disk enumeration set to 0, so no disk of this machine is
# ever listed or written. Build first with scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe="$root/build-win/win32/TOLVIN.exe"
prefix=${TOLVIN_WINEPREFIX:-${XDG_DATA_HOME:-$HOME/.local/share}/tolvin/wineprefix}

if [ $# -eq 0 ]; then
  echo "usage: $0 disk.img [more.img ...]" >&2
  exit 2
fi
[ -f "$exe" ] || { echo "tolvin-gui: $exe is missing; build it with scripts/build.sh" >&2; exit 1; }
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || { echo "tolvin-gui: no display to show the window on" >&2; exit 1; }

images=()
for image in "$@"; do
  [ -f "$image" ] || { echo "tolvin-gui: $image is not a file" >&2; exit 1; }
  path=$(realpath "$image")
  images+=("Z:${path//\//\\}")
done

bash "$root/scripts/wine-prefix.sh" "$prefix" >/dev/null
# Wine's own fonts (the caption buttons' glyphs among them) beside the system's.
export FONTCONFIG_FILE="$root/scripts/wine-fonts.conf"
exec bash "$root/scripts/wine-run.sh" "$prefix" "$exe" "${images[@]}"
