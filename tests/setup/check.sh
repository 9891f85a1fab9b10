#!/bin/sh
# Installs the setup program of BUILD_DIR (scripts/package-windows.sh) under
# Wine in a fresh prefix with a display of its own, starts the installed
# program and removes it again (melodrop_setup_tests), then removes the prefix:
#   tests/setup/check.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
version=$(sed -n 's/^project(MelodropPC VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$(realpath "$build/MelodropPC-$version-setup.exe")
prefix="$build/wine-setup"
# A prefix of its own: what an install leaves must not reach the other tests,
# and the checks start from a Windows without MelodropPC.
rm -rf "$prefix"
status=0
# The setup's path as Windows sees it: through Z:, the file system's root.
MELODROP_SETUP="Z:$(printf '%s' "$setup" | tr / '\\')" \
    scripts/wine-window-run.sh --openbox "$prefix" "$build/tests/melodrop_setup_tests.exe" || status=$?
rm -rf "$prefix"
exit "$status"
