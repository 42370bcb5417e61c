#!/usr/bin/env bash
# Takes a picture of every dialog and writes PNG files. Run inside
# scripts/wine-session. Usage: screenshots.sh BIN_DIR OUT_DIR
set -eu
bin=$1
out=$(realpath -m "$2")
mkdir -p "$out"
rm -f "$out"/*.bmp "$out"/*.png
timeout 120 /usr/lib/wine/wine64 "$bin/dialogshot.exe" "Z:${out//\//\\}"
for f in "$out"/*.bmp; do
  convert "$f" "${f%.bmp}.png"
  rm -f "$f"
done
ls -1 "$out"/*.png
