#!/usr/bin/env bash
# Runs the GUI driver against TOLVIN.exe in one language and keeps the
# screenshots of the main window, of dialogs 101, 102 and 103 and of the
# message after the first install as
# OUTDIR/main-LANGUAGE.png, OUTDIR/config-LANGUAGE.png, ... The English run
# leaves the disk it configured and the preview's pixels in OUTDIR/english
# (config-disk.img, preview.bmp) for the boot test.
# usage: run-gui.sh english|chinese DISPLAYSTATE WINEPREFIX WINBUILD OUTDIR PAYLOAD.bin
#
# The driver runs on a Wine virtual desktop of its own, which this script
# opens on the Xvfb display: the desktop is created here with the display
# set, whatever other Wine programs of the run (without one) did before,
# and Wine draws the window frames and captions itself as Windows would.
set -euo pipefail
language=$1 state=$2 prefix=$3 winbuild=$4 out=$5 payload=$6
root=$(cd "$(dirname "$0")/../.." && pwd)
to_windows() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }

export DISPLAY=":$(cat "$state/display")"
mkdir -p "$out"
work="$out/$language"
rm -rf "$work"
mkdir -p "$work"
bash "$root/tests/gui/make-disk.sh" "$work/config-disk.img" "$payload"
if [ "$language" = chinese ]; then
  # Wine takes the interface language and the ANSI code page (936) from the
  # Unix locale; a private copy of it saves installing it system-wide.
  if [ ! -d "$state/locale/zh_CN.UTF-8" ]; then
    mkdir -p "$state/locale"
    localedef -i zh_CN -f UTF-8 "$state/locale/zh_CN.UTF-8" 2>/dev/null || [ -d "$state/locale/zh_CN.UTF-8" ]
  fi
  locale=(LOCPATH="$state/locale" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)
else
  locale=(LANG=C.UTF-8 LC_ALL=C.UTF-8)
fi

env "${locale[@]}" FONTCONFIG_FILE="$root/scripts/wine-fonts.conf" bash "$root/scripts/wine-run.sh" "$prefix" explorer "/desktop=tolvin-$language,1024x768" \
  "$winbuild/tests/gui/tolvin_gui_driver.exe" \
  "$(to_windows "$winbuild/win32/TOLVIN.exe")" "$(to_windows "$winbuild/boot/mbr.bin")" \
  "$(to_windows "$work")" "$language" "$(to_windows "$work/main.bmp")" "$(to_windows "$work/config-disk.img")" \
  >"$work/driver.log" 2>&1 &
# The desktop's command may return before the driver ends: wait for the exit
# code the driver leaves (its own waits end well within this).
for _ in $(seq 2400); do
  [ -s "$work/exit-code" ] && break
  sleep 0.1
done
wait || true
cat "$work/driver.log"
if [ -f "$work/main.bmp" ]; then
  convert "$work/main.bmp" "$out/main-$language.png" && rm -f "$work/main.bmp"
  echo "screenshot: $out/main-$language.png"
fi
for shot in config hotkey hidden installed picture-refused; do
  if [ -f "$work/dialog-$shot.bmp" ]; then
    convert "$work/dialog-$shot.bmp" "$out/$shot-$language.png" && rm -f "$work/dialog-$shot.bmp"
    echo "screenshot: $out/$shot-$language.png"
  fi
done
for shot in unopened-image hidden-other-disk foreign-sectors; do
  if [ -f "$work/$shot.bmp" ]; then
    convert "$work/$shot.bmp" "$out/$shot-$language.png" && rm -f "$work/$shot.bmp"
    echo "screenshot: $out/$shot-$language.png"
  fi
done
[ -s "$work/exit-code" ] || { echo "run-gui: the driver left no exit code" >&2; exit 1; }
exit "$(tr -d '\r\n' <"$work/exit-code")"
