#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: installs the Debian packages,
# builds both trees and runs the whole CTest suite (unit tests natively and
# under Wine, boot tests under QEMU, GUI tests under Wine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"
