#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own:
#   scripts/wine-run.sh [--again-if-silent] PREFIX program.exe [arguments...]
# The prefix is made on first use. Its home is a folder inside it, so that
# Wine links no folder of the user's into it. Drive letters D: to Y: lead to
# PREFIX/drives/<letter>; a letter is there while that folder is (the tests
# make and remove them), and Z: is the file system's root, as Wine has it.
set -eu
# With --again-if-silent (the tests' runs), a program that fails without having
# written a byte to its standard output is started once more. A test program
# always writes before its first test, so such a run never got to the tests:
# once in some thousands of starts, Wine has ended a program that way.
again_if_silent=false
if [ "${1:-}" = --again-if-silent ]; then
    again_if_silent=true
    shift
fi
prefix=$1
shift
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
export WINEPREFIX="$prefix/prefix"
# The tests make and remove the drives' folders (tests/support/testenv_windows.cpp).
export MELODROP_WINE_DRIVES="$prefix/drives"
export HOME="$prefix/home"
# Wine's own errors are shown, its other messages not.
export WINEDEBUG="${WINEDEBUG:--all,err+all}"
# No Mono or Gecko installer dialogue.
export WINEDLLOVERRIDES="mscoree,mshtml="
# A locale of the C kind: Wine's ANSI code page is then Windows-1252, the one
# the tool's paths are spelt in. MELODROP_WINE_LOCALE names another one for a
# run on a Windows of another code page (pl_PL.UTF-8: 1250). Wine takes the
# code page from the locale's name and the encoding of Unix file names from
# its character set, which for a locale that is not installed would be ASCII:
# the name is given to a copy of C.UTF-8 in a folder of the prefix's own.
locale=${MELODROP_WINE_LOCALE:-C.UTF-8}
if [ "$locale" != C.UTF-8 ]; then
    mkdir -p "$prefix/locales"
    if [ ! -d "$prefix/locales/$locale" ]; then
        copy=$(mktemp -d "$prefix/locales/.copy.XXXXXX")
        cp -r /usr/lib/locale/C.utf8/. "$copy"
        mv -T "$copy" "$prefix/locales/$locale" 2>/dev/null || rm -rf "$copy"
    fi
    export LOCPATH="$prefix/locales"
fi
export LANG="$locale" LC_ALL="$locale"
# Windows are drawn on the X display MELODROP_WINE_DISPLAY names
# (scripts/wine-window-run.sh); without it the programs run without one.
unset WAYLAND_DISPLAY
if [ -n "${MELODROP_WINE_DISPLAY:-}" ]; then
    export DISPLAY="$MELODROP_WINE_DISPLAY"
else
    unset DISPLAY
fi
if [ ! -f "$WINEPREFIX/.melodrop-ready" ]; then
    mkdir -p "$HOME"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.melodrop-ready" ]; then
            wineboot -i >/dev/null 2>&1 || true
            wineserver -w
            mkdir -p "$prefix/drives"
            for letter in d e f g h i j k l m n o p q r s t u v w x y; do
                rm -f "$WINEPREFIX/dosdevices/$letter:"
                ln -s "$prefix/drives/$letter" "$WINEPREFIX/dosdevices/$letter:"
            done
            touch "$WINEPREFIX/.melodrop-ready"
        fi
    ) 9>"$prefix/.lock"
fi
# One server for the programs of a test run, kept for a while between them,
# and Wine's own background programs (services, the desktop) started with it,
# all apart from this program's output: whatever one of them inherits stays
# open for as long as it runs, and whoever reads the output (CTest) waits for
# it. With the server up, the warm-up is a program start of a few
# milliseconds.
setsid -f wineserver -p 20 </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
if ! $again_if_silent; then
    exec wine "$@"
fi
output=$(mktemp "$prefix/output.XXXXXX")
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
    status=0
    wine "$@" >"$output" || status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 2 ]; then
        break
    fi
    echo "wine-run.sh: $1 ended with status $status before writing anything; starting it once more" >&2
done
cat "$output"
exit "$status"
