#!/usr/bin/env bash
# Start-up time of a one-file setup against its medium folder, under Wine.
# Usage: bash bench/onefile-latency.sh [PAIRS]   (default 15)
# setup.exe and the starter are the optimised builds (preset win64-release);
# setup-pack.exe and the stand-in launcher come from the win64 build.
set -eu
cd "$(dirname "$0")/.."
pairs=${1:-15}
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target onefilelatency >/dev/null
cmake --preset win64-release >/dev/null
cmake --build --preset win64-release --target setup setup-starter >/dev/null
work=$(mktemp -d /tmp/onefilelatency.XXXXXX)
trap 'rm -rf "$work"' EXIT
towin() { printf 'Z:%s' "$1" | tr / '\\'; }
timeout 900 scripts/wine-session build/win64/wineprefix /usr/lib/wine/wine64 \
  build/win64/bin/onefilelatency.exe "$(towin "$(realpath build/win64/bin)")" \
  "$(towin "$(realpath build/win64-release/bin)")" "$(towin "$work")" "$pairs"
