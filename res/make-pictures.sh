#!/usr/bin/env bash
# Redraws the icon and the logo with ImageMagick 6. The pictures are committed,
# so the build never runs this; it is kept to change them later.
# Usage: res/make-pictures.sh   (needs Debian's imagemagick and fonts-dejavu-core)
set -euo pipefail
cd "$(dirname "$0")"
C=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The drop with its note, drawn large so the reductions below stay smooth.
$C -size 256x256 xc:none \
  -fill '#1565C0' -stroke '#0B3C8C' -strokewidth 10 \
  -draw "path 'M 128,10 C 128,10 40,112 40,164 A 88,88 0 0 0 216,164 C 216,112 128,10 128,10 Z'" \
  -stroke none -fill '#5EA8F0' -draw "path 'M 78,156 C 78,124 98,96 116,70 C 104,106 96,132 98,166 Z'" \
  -fill white -draw "translate 116,196 rotate -22 ellipse 0,0 34,24 0,360" \
  -draw "rectangle 134,84 152,194" \
  -draw "path 'M 134,80 L 152,80 C 160,96 186,108 186,140 C 186,154 180,164 172,170 C 176,152 172,136 152,128 L 134,128 Z'" \
  "$tmp/drop.png"

# Icon: 32 x 32, at most 16 palette entries, one of them transparent. No
# dithering: at this size it only adds noise.
$C "$tmp/drop.png" -resize 32x32 -channel A -threshold 45% +channel +dither -colors 15 \
  -define png:bit-depth=4 -define png:color-type=3 -strip PNG8:melodrop.png
$C melodrop.png melodrop.ico

# Logo: drawn at four times 148 x 97, then reduced. The window shows it at about
# half that size with its left four pixels cut off by the banner's border, so
# the word is set large and the picture sits a little right of the middle.
$C "$tmp/drop.png" -trim +repage -resize x220 "$tmp/logo-drop.png"
$C -background none -stroke none -font DejaVu-Sans-Bold -pointsize 96 \
  -fill '#0B3C8C' label:Melo -fill '#1E88E5' label:drop +append -trim +repage "$tmp/word.png"
w=$(identify -format %w "$tmp/logo-drop.png")
s=12
$C -size 592x388 xc:white -fill none -strokewidth 13 -stroke '#64B5F6' \
  -draw "path 'M $((192 + s)),112 A 90,90 0 0 0 $((192 + s)),220'" \
  -draw "path 'M $((400 + s)),112 A 90,90 0 0 1 $((400 + s)),220'" \
  -stroke '#A8D4FA' \
  -draw "path 'M $((156 + s)),86 A 130,130 0 0 0 $((156 + s)),246'" \
  -draw "path 'M $((436 + s)),86 A 130,130 0 0 1 $((436 + s)),246'" \
  "$tmp/logo-drop.png" -geometry +$(((592 - w) / 2 + s))+16 -composite \
  "$tmp/word.png" -gravity north -geometry +$s+270 -composite "$tmp/logo-large.png"
$C "$tmp/logo-large.png" -resize '148x97!' -quality 92 -sampling-factor 1x1 -strip logo.jpg
