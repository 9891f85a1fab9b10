#!/usr/bin/env bash
# Builds MelodropPC.exe (the window on Win32), the Windows core, the tests and
# melodrop_bench.exe with MinGW-w64 into BUILD_DIR (default build-windows),
# installing what it lacks:
#   scripts/build-windows.sh [BUILD_DIR]
# The tests run under Wine, in a prefix inside BUILD_DIR:
#   ctest --test-dir BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
melodrop_ensure_packages "${MELODROP_WINDOWS_PACKAGES[@]}"

build=${1:-build-windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$build"
