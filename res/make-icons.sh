#!/usr/bin/env bash
# Renders the desktop icons of the installed program from their drawings:
# res/icons/de.melodroppc.melodroppc.svg (the scalable icon, also rendered at 32 px and up) and
# res/icons/MelodropPC-small.svg (the same picture on a 16 px grid, for 16 and
# 24 px). The PNGs are committed, so the build never runs this; run it after
# changing a drawing. Needs Debian's librsvg2-bin, and imagemagick for the
# Windows icon (res/win32/MelodropPC.ico).
# Usage: res/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 24 32 48 64 128 256; do
    drawing=de.melodroppc.melodroppc.svg
    [ "$size" -le 24 ] && drawing=MelodropPC-small.svg
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "hicolor/${size}x${size}/apps/de.melodroppc.melodroppc.png" "$drawing"
done
# The Windows icon: the window's own 32 px image (res/melodrop.png) with the
# 16, 48 and 256 px renderings.
cd ..
convert icons/hicolor/16x16/apps/de.melodroppc.melodroppc.png melodrop.png \
    icons/hicolor/48x48/apps/de.melodroppc.melodroppc.png icons/hicolor/256x256/apps/de.melodroppc.melodroppc.png \
    win32/MelodropPC.ico
