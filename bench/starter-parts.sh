#!/usr/bin/env bash
# The largest parts of the shipped one-file starter: relinks it without
# stripping and lists the biggest symbols, with the stripped size.
#   bench/starter-parts.sh [BUILD_DIR] [COUNT]     (default build/win32-release, 25)
set -euo pipefail
build=${1:-build/win32-release}
count=${2:-25}
cmake --build "$build" --target setup-starter >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmd=$(cd "$build" && ninja -t commands bin/setup-starter.exe | tail -1)
(cd "$build" && eval "$(echo "$cmd" | sed "s/ -s / /; s|-o bin/setup-starter.exe|-o $out/starter.exe|")")
echo "setup-starter.exe: $(stat -c %s "$build/bin/setup-starter.exe") bytes (budget 102400)"
i686-w64-mingw32-nm --size-sort -S -C "$out/starter.exe" | grep -v ' N ' | tail -n "$count" |
  while read -r addr size kind name; do printf "%6d  %s %s\n" "$((16#$size))" "$kind" "$name"; done | sort -rn
