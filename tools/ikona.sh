#!/usr/bin/env bash
# Draws the application icon: a market of nine areas, bidders as dots, two bidders in one area as a
# collision. Writes app/ikona/zmowy-{256,128,64,48,32,16}.png (32-bit RGBA) and app/zmowy.ico.
set -euo pipefail
cd "$(dirname "$0")/.."
convert=/usr/bin/convert # ImageMagick itself
out=app/ikona
mkdir -p "$out"

tlo="roundrectangle 8,8 247,247 36,36"
# Areas: a 3 x 3 market on a dark tile.
obszary=""
for w in 0 1 2; do
  for k in 0 1 2; do
    x=$((30 + k * 68)); y=$((30 + w * 68))
    obszary+="roundrectangle $x,$y $((x + 60)),$((y + 60)) 10,10 "
  done
done

"$convert" -size 256x256 xc:none \
  -fill '#1f3b57' -draw "$tlo" \
  -fill '#e8eef4' -draw "$obszary" \
  -fill '#f2c14e' -draw "roundrectangle 98,30 158,90 10,10" \
  -fill '#f2c14e' -draw "roundrectangle 166,166 226,226 10,10" \
  -fill '#3a86c8' -draw "circle 60,60 60,44  circle 196,128 196,112  circle 128,196 128,180" \
  -fill '#3a86c8' -draw "circle 116,54 116,40" \
  -fill '#d9483b' -draw "circle 142,68 142,54" \
  -fill '#3a86c8' -draw "circle 184,186 184,172" \
  -fill '#d9483b' -draw "circle 208,208 208,194" \
  -define png:color-type=6 PNG32:"$out/zmowy-256.png"

for s in 128 64 48 32 16; do
  "$convert" "$out/zmowy-256.png" -filter Lanczos -resize "${s}x${s}" -define png:color-type=6 \
    PNG32:"$out/zmowy-$s.png"
done

# 256 goes in as PNG, the smaller ones as 32-bit bitmaps with their masks.
"$convert" "$out/zmowy-256.png" "$out/zmowy-128.png" "$out/zmowy-64.png" "$out/zmowy-48.png" \
  "$out/zmowy-32.png" "$out/zmowy-16.png" app/zmowy.ico
