#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: installs the Debian packages,
# builds the four trees (scripts/build.sh: Windows, sanitizers, fuzz, native)
# and runs the whole CTest suite from the native one (unit tests natively,
# under Wine and with sanitizers, the fuzz targets, boot tests under QEMU,
# Bochs and DOSBox, GUI tests under Wine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
