#!/usr/bin/env bash
# Start-up time of a one-file setup against its medium folder, under Wine,
# for a minimal medium and for the sample medium (when a JDK builds it).
# With "jlink", then also a medium holding a Java runtime image made with
# jlink from this machine's JDK (as bench/onefile.sh makes it), packed with
# LZMA (the default) and with --compression deflate: start to the launcher
# for each method.
# Usage: bash bench/onefile-latency.sh [PAIRS] [jlink]   (default 15)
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
else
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
fi
[ "${2:-}" = jlink ] || exit 0
command -v jlink >/dev/null || { echo "jlink run left out: no jlink (a JDK)" >&2; exit 0; }
medium=$work/jlink/medium
mkdir -p "$medium"
jlink --add-modules java.base,java.desktop,java.logging,java.xml,java.naming,java.sql,java.management \
      --strip-debug --no-header-files --no-man-pages --compress=0 --output "$work/image" >/dev/null
cp -rL "$work/image" "$medium/jre"
cp build/win64-release/bin/setup.exe "$medium/setup.exe"
for launcher in javaw java; do cp build/win64/bin/stamp.exe "$medium/jre/bin/$launcher.exe"; done
printf '[Setup]\r\nExitImmediately=1\r\nCheckWinsockVersion=0\r\n[Java]\r\nInstallerJar=setup*.jar\r\nClassPath=.\r\n[JVM]\r\nPath=jre\r\nRequiredMajorVersion=1\r\nRequiredMinorVersion=4\r\nRequiredBuildVersion=2\r\nRequiredVendor=SUN\r\nRequiredType=JRE\r\n' >"$medium/setup.ini"
(cd "$work/image" && zip -q -r -9 -X "$medium/setup.jar" release)
for method in lzma deflate; do
  echo "The jlink medium ($(du -sb "$medium" | cut -f1) bytes), packed with $method:"
  rm -rf "$work/jlink/download"
  PACK_OPTIONS="--compression $method" WINEDEBUG=-all run "$work/jlink" "$medium"
done
