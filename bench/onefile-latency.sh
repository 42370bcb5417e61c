#!/usr/bin/env bash
# Start-up time of a one-file setup against its medium folder, under Wine,
# for a minimal medium and for the sample medium (when a JDK builds it).
# Usage: bash bench/onefile-latency.sh [PAIRS]   (default 15)
# setup.exe and the starter are the optimised builds (preset win64-release);
# setup-pack.exe and the stand-in launcher come from the win64 build.
set -eu
cd "$(dirname "$0")/.."
pairs=${1:-15}
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target onefilelatency >/dev/null
sample=yes
cmake --build --preset win64 --target sample_medium >/dev/null 2>&1 || sample=
cmake --preset win64-release >/dev/null
cmake --build --preset win64-release --target setup setup-starter >/dev/null
work=$(mktemp -d /tmp/onefilelatency.XXXXXX)
trap 'rm -rf "$work"' EXIT
towin() { printf 'Z:%s' "$1" | tr / '\\'; }
run() {  # run WORKDIR [MEDIUM]
  local args=() m
  for m in "$@"; do args+=("$(towin "$m")"); done
  timeout 900 scripts/wine-session build/win64/wineprefix /usr/lib/wine/wine64 \
    build/win64/bin/onefilelatency.exe "$(towin "$(realpath build/win64/bin)")" \
    "$(towin "$(realpath build/win64-release/bin)")" "${args[0]}" "$pairs" "${args[@]:1}"
}
echo "A minimal medium (setup.exe, setup.ini, an empty jar, the launcher):"
run "$work/minimal"
if [ -z "$sample" ]; then
  echo "The sample medium was not built (it needs a JDK): its run is left out." >&2
  exit 0
fi
# The sample medium with the optimised setup.exe and the stand-in as both
# launchers.
mkdir -p "$work/sample"
cp -r build/win64/bin/sample-medium "$work/sample/medium"
rm -f "$work/sample/medium/installer-report.txt" "$work/sample/medium"/jre/bin/*.log
cp build/win64-release/bin/setup.exe "$work/sample/medium/setup.exe"
for launcher in javaw java; do
  cp build/win64/bin/stamp.exe "$work/sample/medium/jre/bin/$launcher.exe"
done
echo "The sample medium ($(du -sb "$work/sample/medium" | cut -f1) bytes):"
run "$work/sample" "$work/sample/medium"
