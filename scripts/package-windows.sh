#!/usr/bin/env bash
# Builds the Windows setup program MelodropPC-<version>-setup.exe into
# BUILD_DIR (default build-windows) with NSIS, from the MelodropPC.exe of a
# Windows build there (made first when missing), installing what it lacks:
#   scripts/package-windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
melodrop_ensure_packages "${MELODROP_WINDOWS_PACKAGES[@]}"

build=${1:-build-windows}
if [ ! -f "$build/MelodropPC.exe" ]; then
    scripts/build-windows.sh "$build"
fi
version=$(sed -n 's/^project(MelodropPC VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-windows.sh: no version in CMakeLists.txt" >&2; exit 1; }
setup="$build/MelodropPC-$version-setup.exe"
# The script is UTF-8 (its German texts); makensis would read it in the
# locale's code page otherwise.
makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" \
    "-DPROGRAM=$(realpath "$build/MelodropPC.exe")" \
    "-DICON=$(realpath res/win32/MelodropPC.ico)" \
    "-DOUTFILE=$(realpath -m "$setup")" \
    res/win32/setup.nsi
echo "$setup"
