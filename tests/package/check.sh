#!/usr/bin/env bash
# Checks the installable program: validates the desktop entry and the AppStream
# file, builds the Debian package (scripts/package.sh) and compares what it holds
# and declares with what is expected; then installs the same build with
# `cmake --install` into a scratch prefix and compares that too.
# Usage: tests/package/check.sh [BUILD_DIR]   (BUILD_DIR: build-package)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-package}
name=MelodropPC
failures=0
fail() {
    echo "package check: $*" >&2
    failures=$((failures + 1))
}

# desktop-file-validate exits 0 on warnings; they count here as well.
check_desktop() {
    local out
    if ! out=$(desktop-file-validate "$1" 2>&1) || grep -qiE 'error|warning' <<<"$out"; then
        fail "desktop-file-validate $1: $out"
    fi
}
# `appstreamcli validate FILE`, or `validate-tree DIR` for an installed tree
# (there the AppStream file's desktop entry must be found too). Every issue but
# the pedantic ones fails (--strict), with one exception: the component id is the
# desktop file's name, MelodropPC, which X11's window class (the application
# name) must match for StartupWMClass, not a reverse domain name.
appstream_validate() {
    local out
    if ! out=$(appstreamcli "$1" --no-net --strict \
            --override=cid-desktopapp-is-not-rdns=pedantic "$2" 2>&1); then
        fail "appstreamcli $1 $2: $out"
    fi
}
# The value of KEY= in a desktop entry (the file has the one group).
desktop_value() {
    sed -n "s/^$2=//p" "$1" | head -n 1
}

check_desktop "res/$name.desktop"
appstream_validate validate "res/$name.metainfo.xml"
# The entry, its window and its AppStream file name one another.
[ "$(desktop_value "res/$name.desktop" StartupWMClass)" = "$name" ] \
    || fail "StartupWMClass is not $name"
[ "$(desktop_value "res/$name.desktop" Icon)" = "$name" ] || fail "Icon is not $name"
[ "$(desktop_value "res/$name.desktop" Exec)" = "$name" ] || fail "Exec is not $name"
grep -qxF "  <id>$name</id>" "res/$name.metainfo.xml" || fail "the AppStream id is not $name"
grep -qF "<launchable type=\"desktop-id\">$name.desktop</launchable>" "res/$name.metainfo.xml" \
    || fail "the AppStream file does not launch $name.desktop"
grep -qF "setDesktopFileName(QStringLiteral(MELODROP_DESKTOP_FILE_NAME))" src/Melodrop.cpp \
    || fail "the program does not declare its desktop file name"
grep -qxF "set(MELODROP_DESKTOP_FILE_NAME \"$name\")" CMakeLists.txt \
    || fail "MELODROP_DESKTOP_FILE_NAME is not $name"

deb=$(scripts/package.sh "$dir" | tail -n 1)
echo "package check: $deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The file list: mode, owner and path of every file; no directory without a file.
dpkg-deb -c "$deb" >"$work/listing"
awk '$1 !~ /^d/ { print $1, $2, $6 }' "$work/listing" | sort >"$work/files"
grep -v '^#' tests/package/files.txt | sort >"$work/expected"
if ! diff -u "$work/expected" "$work/files" >"$work/files.diff"; then
    fail "the package's files differ from tests/package/files.txt:"
    cat "$work/files.diff" >&2
fi
while read -r path; do
    grep -qF " $path" "$work/files" || fail "empty directory in the package: $path"
done < <(awk '$1 ~ /^d/ { print $6 }' "$work/listing")

# The control fields. Depends comes from dpkg-shlibdeps: Qt and the C++ runtime,
# and never a sanitizer's runtime.
field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = melodroppc ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$(sed -n 's/^project(MelodropPC VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)" ] \
    || fail "Version '$(field Version)' is not the project's"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
depends_names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -qxF "$lib" <<<"$depends_names" || fail "Depends lacks $lib: $depends"
done
grep -qE 'asan|ubsan' <<<"$depends_names" && fail "Depends names a sanitizer runtime: $depends"

# The packaged files themselves.
dpkg-deb -x "$deb" "$work/root"
appstream_validate validate-tree "$work/root"
share=$work/root/usr/share
file -b "$work/root/usr/bin/$name" | grep -q '^ELF .*, stripped$' \
    || fail "usr/bin/$name is not a stripped executable: $(file -b "$work/root/usr/bin/$name")"
for size in 16 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$name.png
    [ -f "$png" ] || continue
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" \
        || fail "icon ${size}x${size} is $(file -b "$png")"
done
file -b "$share/icons/hicolor/scalable/apps/$name.svg" | grep -q '^SVG Scalable Vector Graphics image' \
    || fail "the scalable icon is not an SVG image"
cmp -s "$share/applications/$name.desktop" "res/$name.desktop" || fail "the packaged desktop entry differs"
cmp -s "$share/metainfo/$name.metainfo.xml" "res/$name.metainfo.xml" || fail "the packaged AppStream file differs"

# cmake --install puts the same files below its prefix.
cmake --install "$dir" --prefix "$work/prefix" >/dev/null
(cd "$work/prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$work/installed"
awk '{ print $3 }' "$work/expected" | sort >"$work/expected-paths"
if ! diff -u "$work/expected-paths" "$work/installed" >"$work/installed.diff"; then
    fail "cmake --install puts other files in place than the package holds:"
    cat "$work/installed.diff" >&2
fi

if [ "$failures" -ne 0 ]; then
    echo "package check: $failures failure(s)" >&2
    exit 1
fi
echo "package check: passed"
