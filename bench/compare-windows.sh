#!/usr/bin/env bash
# Runs the bench driver of the Linux build and that of the Windows build (under
# Wine) on the same data and checks that they agree byte for byte: the
# playlists of every library in tests/data and ../shared/libraries, every
# playlist's entries, and the player two updates leave (files, contents and
# index).
#
#   bench/compare-windows.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux_bench="$1/bench/melodrop_bench"
windows_build=$(cd "$2" && pwd)
windows_bench="$windows_build/bench/melodrop_bench.exe"

work=$(mktemp -d "${TMPDIR:-/tmp}/melodrop-compare.XXXXXX")
trap 'rm -rf "$work"; rm -rf "$windows_build/wine/drives/e"' EXIT
# Z: is the file system's root on both sides.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/melodrop/drives"

on_linux() { "$linux_bench" "$@"; }
on_windows() { scripts/wine-run.sh "$windows_build/wine" "$windows_bench" "$@"; }

differences=0
differ() {
    echo "DIFFERS: $*"
    differences=$((differences + 1))
}

libraries=("$root"/tests/data/*.xml)
for shared in "$root"/../shared/libraries/*.xml; do
    [ -f "$shared" ] && libraries+=("$shared")
done
for library in "${libraries[@]}"; do
    library=$(realpath "$library")
    at=$(windows_path "$library")
    on_linux list "$at" --print "$work/list-linux" >/dev/null
    on_windows list "$at" --print "$(windows_path "$work/list-windows")" >/dev/null
    cmp -s "$work/list-linux" "$work/list-windows" || differ "the playlists of $library"
    count=0
    while IFS= read -r playlist; do
        count=$((count + 1))
        # A playlist the engine refuses (an empty name) must be refused by both.
        linux_status=0
        windows_status=0
        on_linux resolve "$at" "$playlist" --print "$work/entries-linux" >/dev/null 2>&1 || linux_status=$?
        on_windows resolve "$at" "$playlist" --print "$(windows_path "$work/entries-windows")" >/dev/null 2>&1 ||
            windows_status=$?
        if [ "$linux_status" != "$windows_status" ]; then
            differ "$library: playlist '$playlist' ends with $linux_status on Linux, $windows_status on Windows"
        elif [ -e "$work/entries-linux" ] || [ -e "$work/entries-windows" ]; then
            cmp -s "$work/entries-linux" "$work/entries-windows" || differ "$library: playlist '$playlist'"
        fi
        rm -f "$work/entries-linux" "$work/entries-windows"
    done <"$work/list-linux"
    echo "$library: $count playlists"
done

# Two updates of a player: sources with names in Windows-1252, names shared by
# two albums and differing in letter case, one source missing; then a list
# with the first five gone.
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
titles = [("A", "Käse & Brot.mp3"), ("B", "Käse & Brot.mp3"), ("A", "Straße.mp3"), ("A", "Sing Sing Sing.mp3"),
          ("B", "sing sing sing.mp3"), ("A", "Café à Paris.mp3"), ("B", "Ärger; x.mp3")]
lines = []
for i in range(30):
    album, name = titles[i % len(titles)]
    if i >= len(titles):
        name = "%02d %s" % (i, name)
    os.makedirs(os.path.join(work, "src", album), exist_ok=True)
    size = 1000 + 37 * i
    with open(os.path.join(work, "src", album, name), "wb") as f:
        f.write(bytes((i * 7 + k) % 251 for k in range(size)))
    path = "Z:" + os.path.join(work, "src", album, name).replace("/", "\\")
    lines.append(path.encode("cp1252") + b"\t" + str(size).encode())
lines.append(("Z:" + os.path.join(work, "src", "A", "fehlt.mp3").replace("/", "\\")).encode("cp1252"))
with open(os.path.join(work, "update-1"), "wb") as f:
    f.write(b"\n".join(lines) + b"\n")
with open(os.path.join(work, "update-2"), "wb") as f:
    f.write(b"\n".join(lines[5:]) + b"\n")
PY
rm -rf "${windows_build:?}/wine/drives/e"
mkdir -p "$work/player" "$windows_build/wine/drives/e"
ln -s "$work/player" "$XDG_CONFIG_HOME/melodrop/drives/e:"
tree() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
for round in 1 2; do
    on_linux update "$work/update-$round" E: 'Musik\' >/dev/null
    on_windows update "$(windows_path "$work/update-$round")" E: 'Musik\' >/dev/null
    if [ "$(tree "$work/player")" != "$(tree "$windows_build/wine/drives/e")" ]; then
        differ "the player after update $round"
        diff <(tree "$work/player") <(tree "$windows_build/wine/drives/e") || true
    fi
done
echo "player after two updates: $(find "$work/player" -type f | wc -l) files"

if [ "$differences" -ne 0 ]; then
    echo "$differences differences between the Linux and the Windows build" >&2
    exit 1
fi
echo "The Linux and the Windows build agree."
