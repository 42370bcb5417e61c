#!/usr/bin/env bash
# Start-up latency of setup.exe against a minimal starter, under Wine.
# Usage: bash bench/startup-latency.sh [PAIRS]   (default 15)
# setup.exe is the optimised build (preset win64-release: the shipped
# program's flags, in x86_64 since Wine here runs only 64-bit code); the
# starters and the stand-in launcher come from the win64 build.
set -eu
cd "$(dirname "$0")/.."
pairs=${1:-15}
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target startlatency >/dev/null
cmake --preset win64-release >/dev/null
cmake --build --preset win64-release --target setup >/dev/null
work=$(mktemp -d /tmp/startlatency.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/medium"
cp build/win64/bin/{startlatency,minstart,minscreen,stamp}.exe "$work/bin/"
cp build/win64-release/bin/setup.exe "$work/bin/"
towin() { printf 'Z:%s' "$1" | tr / '\\'; }
timeout 600 scripts/wine-session build/win64/wineprefix /usr/lib/wine/wine64 \
  "$work/bin/startlatency.exe" "$(towin "$work/bin")" "$(towin "$work/medium")" "$pairs"
