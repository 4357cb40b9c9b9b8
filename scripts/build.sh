#!/usr/bin/env bash
# Builds the Windows tree (build-win: tolvin.exe and the unit tests for Wine),
# the unit tests with AddressSanitizer and UBSan (build-asan), the fuzz
# targets (build-fuzz, clang and libFuzzer), and the native tree (build: core,
# tolvin, tests), which runs the other three's tests too.
# Warnings are errors everywhere.
# Usage: scripts/build.sh [extra cmake options for the native tree]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
cmake -S . -B build-win -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DCMAKE_BUILD_TYPE=Release -DTOLVIN_WERROR=ON >/dev/null
cmake --build build-win -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVIN_WERROR=ON -DTOLVIN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs" --target tolvin_unit_tests tolvin
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_WERROR=ON \
      -DTOLVIN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target tolvin_fuzz_partitions tolvin_fuzz_image_file tolvin_fuzz_bmp \
      tolvin_fuzz_json_config
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIN_WERROR=ON \
      -DTOLVIN_WIN_BUILD_DIR="$root/build-win" -DTOLVIN_ASAN_BUILD_DIR="$root/build-asan" \
      -DTOLVIN_FUZZ_BUILD_DIR="$root/build-fuzz" "$@" >/dev/null
cmake --build build -j "$jobs"
