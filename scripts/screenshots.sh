#!/usr/bin/env bash
# Takes a picture of every dialog at 96 and at 144 DPI (100 % and 150 %) and
# writes PNG files into OUT_DIR/96 and OUT_DIR/144. Run inside
# scripts/wine-session. Usage: screenshots.sh BIN_DIR OUT_DIR
set -eu
bin=$1
out=$(realpath -m "$2")
wine=/usr/lib/wine/wine64
# Wine takes the display's scale from here, as each program starts.
key='HKCU\Control Panel\Desktop'

before=$("$wine" reg query "$key" /v LogPixels 2>/dev/null </dev/null | tr -d '\r' |
  awk '$1 == "LogPixels" { print $3 }') || true
restore() {
  # The prefix is the tests' own: leave its scale as it was.
  if [ -n "$before" ]; then
    "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null 2>&1 </dev/null
  else
    "$wine" reg delete "$key" /v LogPixels /f >/dev/null 2>&1 </dev/null
  fi
}
trap restore EXIT

for dpi in 96 144; do
  dir=$out/$dpi
  mkdir -p "$dir"
  rm -f "$dir"/*.bmp "$dir"/*.png
  "$wine" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 </dev/null
  echo "at $dpi DPI:"
  timeout 120 "$wine" "$bin/dialogshot.exe" "Z:${dir//\//\\}"
  for f in "$dir"/*.bmp; do
    convert "$f" "${f%.bmp}.png"
    rm -f "$f"
  done
  ls -1 "$dir"/*.png
done
