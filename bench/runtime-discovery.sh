#!/usr/bin/env bash
# Time the discovery of today's Java runtimes adds to a run, under Wine.
# Usage: bash bench/runtime-discovery.sh [PAIRS]   (default 15)
# setup.exe is the optimised build (preset win64-release); the driver and
# the stand-in launcher come from the win64 build. Ten runtimes are
# registered in the win64 test prefix for the run and removed afterwards.
set -eu -o pipefail
cd "$(dirname "$0")/.."
pairs=${1:-15}
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target runtime_bench stamp >/dev/null
cmake --preset win64-release >/dev/null
cmake --build --preset win64-release --target setup >/dev/null
work=$(mktemp -d /tmp/runtimebench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cp build/win64/bin/{runtime_bench,stamp}.exe "$work/bin/"
cp build/win64-release/bin/setup.exe "$work/bin/"
towin() { printf 'Z:%s' "$1" | tr / '\\'; }
# Wine's notes about drive Z: are no part of the figures.
timeout 900 scripts/wine-session build/win64/wineprefix /usr/lib/wine/wine64 \
  "$work/bin/runtime_bench.exe" "$(towin "$work/bin")" "$(towin "$work/medium")" "$pairs" 2>&1 |
  { grep -v "^wine: Read access denied" || true; }
