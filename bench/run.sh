#!/usr/bin/env bash
# Builds a release of the engine and the bench programs, generates the data in
# a temporary folder and prints the table of the side-by-side measurements.
#
#   bench/run.sh [--quick] [--build-dir DIR] [--reps N] [--json FILE] [--strict]
#
# --quick: a small library, one repetition, a few seconds; checks that every
# measure runs and that the engine agrees with the references, not how fast.
# The data goes to a folder under $TMPDIR (default /tmp), removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) build="$2"; shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done

for tool in cmake ninja python3 grep rsync cp; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done
# GNU time measures the peak resident size of the resolving process (rows 7, 7c).
[ -x /usr/bin/time ] || { echo "bench: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELODROP_GUI=OFF -DMELODROP_TESTS=OFF \
    -DMELODROP_SANITIZE=OFF -DMELODROP_BENCH=ON >/dev/null
cmake --build "$build" --target make_library melodrop_bench >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/melodrop-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 bench/compare.py --build "$build" --work "$work" "${args[@]}"
