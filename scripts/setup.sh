# Sourced by run.sh and test.sh: installs the Debian packages that are missing.
# Does nothing slow when everything is there already.
melodrop_ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Missing packages (${missing[*]}) and no sudo to install them." >&2
            return 1
        fi
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qt6-translations-l10n: Qt's own texts in German (the file dialog's columns and messages).
MELODROP_BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins fonts-liberation2
    qt6-translations-l10n)
# fusefat (with fuse or fuse3) and dosfstools: the player on a FAT image; clang and its
# runtime: the fuzz targets (libFuzzer); strace: the test of the order of the durable steps.
MELODROP_TEST_PACKAGES=(libgtest-dev libgmock-dev xvfb xauth rsync python3 fusefat dosfstools clang libclang-rt-14-dev strace)
# time: GNU time, which the benchmarks' memory rows read the peak resident size from.
MELODROP_TEST_PACKAGES+=(time)
# Checks of the desktop entry and the AppStream file.
MELODROP_TEST_PACKAGES+=(desktop-file-utils appstream)
# The Debian package: CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev) and file.
MELODROP_PACKAGE_PACKAGES=(dpkg-dev file)
# The Windows build: MinGW-w64 (the POSIX threads flavour), GoogleTest's
# sources, and Wine to run the tests and the bench driver.
MELODROP_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix googletest wine wine64 ninja-build cmake)
# The Win32 window's tests: an X display of their own with a window manager.
MELODROP_WINDOWS_PACKAGES+=(xvfb openbox)
# The setup program: NSIS.
MELODROP_WINDOWS_PACKAGES+=(nsis)
