#!/bin/sh
# Runs a Windows program that shows windows under Wine, on an X display of
# its own (Xvfb), in a prefix of its own:
#   scripts/wine-window-run.sh [--openbox] [--keep] PREFIX program.exe [arguments...]
# A prefix's desktop is bound to the display it was started on, so the
# programs with windows never share a prefix with those without. At the end
# the prefix's Wine server and the display are ended (--keep: left running,
# their display printed, for a look at the windows).
set -eu
openbox=false
keep=false
while [ $# -gt 0 ]; do
    case $1 in
    --openbox) openbox=true; shift ;;
    --keep) keep=true; shift ;;
    *) break ;;
    esac
done
prefix=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
# A server of the prefix still running from a run before (or from a program
# started without a display) holds a desktop bound to another display, or to
# none: it is ended first.
WINEPREFIX="$prefix/prefix" wineserver -k 2>/dev/null || true
displayfile=$(mktemp)
# -displayfd picks a free display number, so that runs never share one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" </dev/null >/dev/null 2>&1 &
xvfb=$!
while [ ! -s "$displayfile" ]; do
    kill -0 "$xvfb" 2>/dev/null || { echo "wine-window-run.sh: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
display=:$(cat "$displayfile")
rm -f "$displayfile"
if $openbox; then
    DISPLAY=$display setsid -f openbox </dev/null >/dev/null 2>&1
fi
finish() {
    WINEPREFIX="$prefix/prefix" wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
if $keep; then
    echo "display $display (Xvfb $xvfb)" >&2
else
    trap finish EXIT
fi
status=0
MELODROP_WINE_DISPLAY=$display "$here/wine-run.sh" --again-if-silent "$prefix" "$@" || status=$?
exit "$status"
