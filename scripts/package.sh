#!/usr/bin/env bash
# Builds a release of the program alone and packs it with CPack as a Debian
# package: BUILD_DIR/melodroppc_<version>_<arch>.deb (BUILD_DIR is build-package
# unless given). Prints the package's path.
# Usage: scripts/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
melodrop_ensure_packages "${MELODROP_BUILD_PACKAGES[@]}" "${MELODROP_PACKAGE_PACKAGES[@]}"

dir=${1:-build-package}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMELODROP_SANITIZE=OFF \
    -DMELODROP_TESTS=OFF -DMELODROP_BENCH=OFF >/dev/null
cmake --build "$dir" --target MelodropPC melodrop_changelog
rm -f "$dir"/melodroppc_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
packages=("$dir"/melodroppc_*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
    echo "package.sh: expected one package in $dir, found: ${packages[*]}" >&2
    exit 1
fi
echo "${packages[0]}"
