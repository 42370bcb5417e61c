#!/usr/bin/env bash
# CPU share of the window watcher with 200 top-level windows open, under Wine.
# Reports the watcher thread's own CPU time and the wineserver's CPU time in
# the same period (window enumeration is served by the wineserver).
set -eu
cd "$(dirname "$0")/.."
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target watcher_bench >/dev/null
prefix=$PWD/build/win64/wineprefix
run() {
  local ticks=$(getconf CLK_TCK)
  local pid=$(pgrep -n wineserver)
  local before=$(awk '{print $14+$15}' /proc/$pid/stat)
  local t0=$(date +%s.%N)
  /usr/lib/wine/wine64 build/win64/bin/watcher_bench.exe 200 10 | tr -d "\r"
  /usr/lib/wine/wine64 build/win64/bin/watcher_bench.exe 200 5 bare | tr -d "\r"
  local after=$(awk '{print $14+$15}' /proc/$pid/stat)
  local t1=$(date +%s.%N)
  awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$t0" -v e="$t1" 'BEGIN {
    printf "wineserver: %.2f s CPU over the whole run of %.1f s (window creation included)\n", (a - b) / t, e - s }'

}
export -f run
scripts/wine-session "$prefix" bash -c run
