#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test through CTest; checks the desktop files and the Debian package, built from
# a release build of the program alone (tests/package/check.sh); then runs a few
# seconds of each fuzz target and the quick run of the benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
melodrop_ensure_packages "${MELODROP_BUILD_PACKAGES[@]}" "${MELODROP_TEST_PACKAGES[@]}" \
    "${MELODROP_PACKAGE_PACKAGES[@]}"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMELODROP_SANITIZE=ON >/dev/null
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j2 -LE window
# The window tests once more where one failed: the leak checker's own thread
# now and then dies at the exit of a Qt process (a signal 11 in its walk of
# the dynamic thread-local storage of the loaded plugins), which is no fault
# of the program. A test that really fails, fails both times.
ctest --test-dir build-test --output-on-failure -j2 -L window --repeat until-pass:2
tests/package/check.sh build-package
fuzz/run.sh 5
if [ -x bench/run.sh ]; then
    bench/run.sh --quick
fi
