#!/usr/bin/env bash
# Starts MelodropPC in a demo world of its own: a PC with a small iTunes
# library and a player, both folders under .demo/ in the repository. The
# user's real settings are never read or written.
# Usage: scripts/demo.sh <path-to-MelodropPC>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "Aufruf: $0 <Pfad zu MelodropPC>" >&2
    exit 2
fi
program=$(realpath "$1")
if [ ! -x "$program" ]; then
    echo "$0: $1 ist kein ausführbares Programm" >&2
    exit 2
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
world="$repo/.demo"
python3 "$repo/scripts/make_demo_world.py" "$world" >/dev/null

echo "Demo: Laufwerk C: ist .demo/pc, der Player E: ist .demo/player."
echo "Probieren: \"Playliste\" drücken, eine Playliste wählen und \"Auswählen\", dann \"Sync\"."
echo "Die Titel landen in .demo/player/Musik; der Player-Index ist .demo/player/.index.dat."

export XDG_CONFIG_HOME="$world/config"
exec "$program"
