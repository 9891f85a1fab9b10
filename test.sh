#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test through CTest; checks the desktop files and the Debian package, built from
# a release build of the program alone (tests/package/check.sh); then runs a few
# seconds of each fuzz target and the quick run of the benchmarks; last, builds
# the core for Windows (scripts/build-windows.sh), runs its tests under Wine,
# builds the setup program and installs, starts and removes it under Wine
# (tests/setup/check.sh), and checks that its bench driver agrees with the Linux
# one (bench/compare-windows.sh).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
melodrop_ensure_packages "${MELODROP_BUILD_PACKAGES[@]}" "${MELODROP_TEST_PACKAGES[@]}" \
    "${MELODROP_PACKAGE_PACKAGES[@]}" "${MELODROP_WINDOWS_PACKAGES[@]}"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMELODROP_SANITIZE=ON >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j2
tests/package/check.sh build-package
fuzz/run.sh 5
if [ -x bench/run.sh ]; then
    bench/run.sh --quick
fi
scripts/build-windows.sh build-windows
ctest --test-dir build-windows --output-on-failure
scripts/package-windows.sh build-windows
tests/setup/check.sh build-windows
bench/compare-windows.sh build-bench build-windows
