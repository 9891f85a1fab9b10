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
# The application id: the desktop entry's, the icon's and the AppStream file's name.
id=$(sed -n 's/^set(MELODROP_DESKTOP_FILE_NAME "\(.*\)")$/\1/p' CMakeLists.txt)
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
# the pedantic ones fails (--strict).
appstream_validate() {
    local out
    if ! out=$(appstreamcli "$1" --no-net --strict "$2" 2>&1); then
        fail "appstreamcli $1 $2: $out"
    fi
}
# The value of KEY= in a desktop entry (the file has the one group).
desktop_value() {
    sed -n "s/^$2=//p" "$1" | head -n 1
}

grep -qE '^[a-z0-9]+(\.[a-z0-9]+){2,}$' <<<"$id" || fail "the application id '$id' is no reverse domain name"
check_desktop "res/$id.desktop"
appstream_validate validate "res/$id.metainfo.xml"
# The entry, its window and its AppStream file name one another.
[ "$(desktop_value "res/$id.desktop" StartupWMClass)" = "$name" ] \
    || fail "StartupWMClass is not $name"
[ "$(desktop_value "res/$id.desktop" Icon)" = "$id" ] || fail "Icon is not $id"
[ "$(desktop_value "res/$id.desktop" Exec)" = "$name" ] || fail "Exec is not $name"
grep -qxF "  <id>$id</id>" "res/$id.metainfo.xml" || fail "the AppStream id is not $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "res/$id.metainfo.xml" \
    || fail "the AppStream file does not launch $id.desktop"
grep -qF "setDesktopFileName(QStringLiteral(MELODROP_DESKTOP_FILE_NAME))" src/forms/Melodrop.cpp \
    || fail "the program does not declare its desktop file name"
# The newest release the AppStream file lists is the project's version.
version=$(sed -n 's/^project(MelodropPC VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
grep -m1 '<release ' "res/$id.metainfo.xml" | grep -qF "version=\"$version\"" \
    || fail "the AppStream file's newest release is not $version"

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
[ "$(field Version)" = "$version" ] \
    || fail "Version '$(field Version)' is not the project's"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
depends_names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -qxF "$lib" <<<"$depends_names" || fail "Depends lacks $lib: $depends"
done
grep -qE 'asan|ubsan' <<<"$depends_names" && fail "Depends names a sanitizer runtime: $depends"
grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+\.[a-z]+>$' <<<"$(field Maintainer)" \
    || fail "Maintainer '$(field Maintainer)' is no name with an address"
grep -qxF qt6-translations-l10n <<<"$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$(field Recommends)")" \
    || fail "Recommends lacks qt6-translations-l10n: $(field Recommends)"

# The packaged files themselves.
dpkg-deb -x "$deb" "$work/root"
appstream_validate validate-tree "$work/root"
share=$work/root/usr/share
file -b "$work/root/usr/bin/$name" | grep -q '^ELF .*, stripped$' \
    || fail "usr/bin/$name is not a stripped executable: $(file -b "$work/root/usr/bin/$name")"
for size in 16 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || continue
    file -b "$png" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" \
        || fail "icon ${size}x${size} is $(file -b "$png")"
done
file -b "$share/icons/hicolor/scalable/apps/$id.svg" | grep -q '^SVG Scalable Vector Graphics image' \
    || fail "the scalable icon is not an SVG image"
cmp -s "$share/applications/$id.desktop" "res/$id.desktop" || fail "the packaged desktop entry differs"
cmp -s "$share/metainfo/$id.metainfo.xml" "res/$id.metainfo.xml" || fail "the packaged AppStream file differs"
# The documentation Debian asks of every package.
cmp -s "$share/doc/melodroppc/copyright" res/doc/copyright || fail "the packaged copyright file differs"
gzip -dc "$share/doc/melodroppc/changelog.gz" | cmp -s - res/doc/changelog || fail "the packaged changelog differs"
head -n 1 res/doc/changelog | grep -qF "melodroppc ($version)" || fail "the changelog's newest entry is not $version"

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
