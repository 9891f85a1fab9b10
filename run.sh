#!/usr/bin/env bash
# Builds a release and starts MelodropPC. With --demo it starts in a demo world
# of its own (see README.md) instead of the real settings.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
melodrop_ensure_packages "${MELODROP_BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELODROP_TESTS=OFF -DMELODROP_BENCH=OFF >/dev/null
cmake --build build --target MelodropPC

if [ "${1:-}" = "--demo" ]; then
    exec scripts/demo.sh build/MelodropPC
fi
exec build/MelodropPC
