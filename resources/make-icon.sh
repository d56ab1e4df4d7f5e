#!/usr/bin/env bash
# Draws the program icon (resources/Vistrel.ico) with ImageMagick: the blue-to-red gradient
# of the preview on a rounded tile, with a white circular arrow for the rotation.
# The .ico is committed; run this only to change the drawing.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 gradient:'#0000ff-#ff0000' \
  \( -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 44,44' \) \
  -compose DstIn -composite \
  -fill none -stroke white -strokewidth 22 -draw 'arc 62,62 194,194 200,500' \
  -stroke none -fill white -draw 'polygon 150,40 214,72 150,112' \
  "$tmp/256.png"
for s in 16 24 32 48 64; do convert "$tmp/256.png" -resize ${s}x${s} "$tmp/$s.png"; done
convert -depth 8 "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" "$tmp/256.png" Vistrel.ico
