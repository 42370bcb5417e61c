#!/usr/bin/env bash
# Start-up latency of setup.exe against a minimal starter, under Wine.
# Usage: bash bench/startup-latency.sh [PAIRS]   (default 15)
set -eu
cd "$(dirname "$0")/.."
pairs=${1:-15}
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target startlatency >/dev/null
medium=$(mktemp -d /tmp/startlatency.XXXXXX)
trap 'rm -rf "$medium"' EXIT
towin() { printf 'Z:%s' "$1" | tr / '\\'; }
timeout 600 scripts/wine-session build/win64/wineprefix /usr/lib/wine/wine64 \
  build/win64/bin/startlatency.exe "$(towin "$PWD/build/win64/bin")" "$(towin "$medium")" "$pairs"
