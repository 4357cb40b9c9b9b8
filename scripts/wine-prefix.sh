#!/usr/bin/env bash
# Prepares the one Wine prefix of a test run at $1: initialised once, without
# Mono or Gecko, and with the disk count of the disk enumeration key set to 0
# so that nothing under test can see a real disk of this machine.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
if [ ! -f "$prefix/.tolvin-ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  wineboot --init >/dev/null 2>&1
  wine reg add 'HKLM\SYSTEM\CurrentControlSet\Services\Disk\Enum' /v Count /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver --wait
  touch "$prefix/.tolvin-ready"
fi
count=$(wine reg query 'HKLM\SYSTEM\CurrentControlSet\Services\Disk\Enum' /v Count 2>/dev/null | tr -d '\r' | awk '/Count/ {print $3}')
if [ "$count" != "0x0" ]; then
  echo "wine-prefix: disk count in $prefix is '$count', expected 0" >&2
  exit 1
fi
echo "wine-prefix: $prefix ready (disk count 0)"
