#!/usr/bin/env bash
# One configuration file gives the same sectors from both front ends: each
# menu below (Chinese texts in the default code page 936, Western ones in a
# named 1252) is installed by the native tolvin and by tolvin.exe under Wine
# on two copies of one disk image.
#  - With the item cells given in the file, the two disks must be equal.
#  - With the cells drawn from the texts, the stored text bytes must be
#    equal (the cells are not: GDI draws with Tahoma, FreeType with another
#    font).
# usage: same-sectors.sh WINEPREFIX TOLVIN TOLVIN.EXE WORKDIR
set -euo pipefail
prefix=$1 native=$2 windows=$3 work=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
to_windows() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }
rm -rf "$work"
mkdir -p "$work"

python3 - "$work" <<'PY'
import base64, json, sys
work = sys.argv[1]
menus = {
    "chinese": {"entries": ["启动 Linux", "Windows 10 专业版", "* 这是第 3 个系统.", "Café ￥"]},
    "western": {"codepage": 1252, "entries": ["Démarrer Linux", "Größe € 5"]},
}
cells = base64.b64encode(bytes((i * 7) & 0xFF for i in range(23 * 16))).decode()
for name, menu in menus.items():
    for drawn in (True, False):
        config = {"settings": {"auxLba": 1}} | ({"codepage": menu["codepage"]} if "codepage" in menu else {})
        config["entries"] = [{"partitionNumber": 0 if i == 0 else None, "text": text} |
                             ({} if drawn else {"cells": cells, "cellColours": "0a" * 23})
                             for i, text in enumerate(menu["entries"])]
        suffix = "drawn" if drawn else "cells"
        with open(f"{work}/{name}-{suffix}.json", "w", encoding="utf-8") as out:
            json.dump(config, out, ensure_ascii=False)
PY

# The text fields (32 bytes each) of the items of an image installed in one run from LBA 0.
texts() { python3 -c '
import sys
d = open(sys.argv[1], "rb").read()
print(b"".join(d[0x2800 + 512 * i + 0x1C0:0x2800 + 512 * i + 0x1E0] for i in range(8)).hex())' "$1"; }

failed=0
for config in "$work"/*.json; do
  name=$(basename "$config" .json)
  for side in native windows; do
    disk="$work/$name-$side.img"
    truncate -s 4M "$disk"
    printf 'label: dos\nlabel-id: 0x5eed0019\nstart=2048, size=4096, type=c\n' | sfdisk -q "$disk"
  done
  "$native" install "$work/$name-native.img" --config "$config" --no-backup
  bash "$root/scripts/wine-run.sh" "$prefix" "$windows" install "$(to_windows "$work/$name-windows.img")" \
    --config "$(to_windows "$config")" --no-backup | tr -d '\r'
  if [[ $name == *-cells ]]; then
    if cmp "$work/$name-native.img" "$work/$name-windows.img"; then echo "same sectors: $name"; else failed=1; fi
  elif [ "$(texts "$work/$name-native.img")" = "$(texts "$work/$name-windows.img")" ]; then
    echo "same text bytes: $name"
  else
    echo "different text bytes: $name" >&2
    failed=1
  fi
done
exit "$failed"
