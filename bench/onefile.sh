#!/usr/bin/env bash
# Figures of the one-file setup on a medium that holds a Java runtime image
# made with jlink from this machine's JDK, seven modules, --compress=0 (as
# docs/building-a-medium.md advises for a one-file program):
#  - size of the program setup-pack writes by default (LZMA) against
#    `zip -9 -X` of the same folder plus the starter (goal: at most 0.70) and
#    against `7z a -tzip -mm=LZMA -mx=9` plus the starter (goal: within 2 %);
#    the program of `--compression deflate` against `zip -9 -X` plus the
#    starter (goal: within 1 %);
#  - the time setup-pack takes for each (optimised host build);
#  - the time the starter's reader (optimised host build, bench/unpack_bench)
#    takes to unpack each program, with every check and CRC: the LZMA one
#    against `7z x -mmt=1` of the same program (goal: at most 1.3 times), the
#    Deflate one against `unzip -q` of the reference zip (goal: at most 1.2
#    times); best of RUNS each, alternating. Beside them, the LZMA program
#    unpacked by the reader built for size as the starter has it.
# Usage: bash bench/onefile.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
command -v jlink >/dev/null || { echo "onefile: needs jlink (a JDK)" >&2; exit 1; }
command -v 7z >/dev/null || { echo "onefile: needs 7z (p7zip-full)" >&2; exit 1; }
starter=build/win32-release/bin/setup-starter.exe
[ -f "$starter" ] || { cmake --preset win32-release >/dev/null && cmake --build --preset win32-release --target setup-starter setup >/dev/null; }
if [ ! -f build/bench/build.ninja ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build/bench --target setup-pack unpack_bench unpack_bench_small -j2 >/dev/null

work=$(mktemp -d /tmp/onefile-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
medium=$work/medium
mkdir -p "$medium"
jlink --add-modules java.base,java.desktop,java.logging,java.xml,java.naming,java.sql,java.management \
      --strip-debug --no-header-files --no-man-pages --compress=0 --output "$work/image" >/dev/null
cp -rL "$work/image" "$medium/jre"   # links as the files they point to
# The Windows launchers the setup looks for, as in a Windows runtime image.
cp "$medium/jre/bin/java" "$medium/jre/bin/java.exe"
cp "$medium/jre/bin/java" "$medium/jre/bin/javaw.exe"
cp build/win32-release/bin/setup.exe "$medium/setup.exe"
sed -e 's/^CheckWinsockVersion=1/CheckWinsockVersion=0/' examples/medium/setup.ini >"$medium/setup.ini"
(cd "$work/image" && zip -q -r -9 -X "$medium/setup-installer.jar" release)
medium_bytes=$(du -sb "$medium" | cut -f1)
echo "medium: $medium_bytes bytes in $(find "$medium" -type f | wc -l) files"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
pack() {  # OUT [OPTIONS...]
  local out=$1; shift
  local t0 t1
  t0=$(now)
  build/bench/check/setup-pack "$@" --starter "$starter" -o "$out" "$medium" | grep -v ": note:" >/dev/null || true
  t1=$(now)
  [ -f "$out" ] || exit 1
  echo "$(ms "$t0" "$t1")"
}
lzma_ms=$(pack "$work/product.exe")
deflate_ms=$(pack "$work/deflated.exe" --compression deflate)
(cd "$medium" && zip -q -r -9 -X "$work/reference.zip" .)
(cd "$medium" && 7z a -bd -tzip -mm=LZMA -mx=9 "$work/reference-7z.zip" . >/dev/null)
start_bytes=$(stat -c %s "$starter")
packed=$(stat -c %s "$work/product.exe")
deflated=$(stat -c %s "$work/deflated.exe")
zip9=$(( $(stat -c %s "$work/reference.zip") + start_bytes ))
lzma7z=$(( $(stat -c %s "$work/reference-7z.zip") + start_bytes ))
echo "one-file program, LZMA (default): $packed bytes, packed in $lzma_ms ms"
echo "one-file program, --compression deflate: $deflated bytes, packed in $deflate_ms ms"
echo "zip -9 -X plus the starter: $zip9 bytes; 7z a -tzip -mm=LZMA -mx=9 plus the starter: $lzma7z bytes"
awk -v a="$packed" -v z="$zip9" -v s="$lzma7z" -v d="$deflated" 'BEGIN {
  printf "size ratio, LZMA to zip -9: %.4f (goal at most 0.70)\n", a / z
  printf "size ratio, LZMA to 7z LZMA -mx=9: %.4f (%+.2f %%, goal within 2 %%)\n", a / s, (a / s - 1) * 100
  printf "size ratio, Deflate to zip -9: %.4f (%+.2f %%, goal within 1 %%)\n", d / z, (d / z - 1) * 100 }'
unzip -tq "$work/deflated.exe" >/dev/null && echo "unzip -t: the Deflate program passes"
7z t -tzip "$work/product.exe" >/dev/null && echo "7z t: the LZMA program passes"

best() { [ -z "$1" ] || [ "$2" -lt "$1" ] && echo "$2" || echo "$1"; }
reader_lzma= sevenzip= reader_deflate= unzip_q= small_lzma=
for i in $(seq "$runs"); do
  rm -rf "$work/a" "$work/b" "$work/c" "$work/d" "$work/e"
  t0=$(now); build/bench/bench/unpack_bench "$work/product.exe" "$work/a"; t1=$(now)
  7z x -bd -tzip -mmt=1 -o"$work/b" "$work/product.exe" >/dev/null; t2=$(now)
  build/bench/bench/unpack_bench "$work/deflated.exe" "$work/c"; t3=$(now)
  unzip -q "$work/reference.zip" -d "$work/d"; t4=$(now)
  build/bench/bench/unpack_bench_small "$work/product.exe" "$work/e"; t5=$(now)
  reader_lzma=$(best "$reader_lzma" "$(ms "$t0" "$t1")")
  sevenzip=$(best "$sevenzip" "$(ms "$t1" "$t2")")
  reader_deflate=$(best "$reader_deflate" "$(ms "$t2" "$t3")")
  unzip_q=$(best "$unzip_q" "$(ms "$t3" "$t4")")
  small_lzma=$(best "$small_lzma" "$(ms "$t4" "$t5")")
done
diff -r "$work/a" "$medium" >/dev/null && diff -r "$work/c" "$medium" >/dev/null &&
  echo "unpacked: both identical to the medium"
echo "unpacking LZMA, best of $runs: reader $reader_lzma ms, 7z x -mmt=1 $sevenzip ms"
echo "unpacking Deflate, best of $runs: reader $reader_deflate ms, unzip -q $unzip_q ms"
echo "unpacking LZMA with the reader built for size as in the starter: $small_lzma ms"
awk -v a="$reader_lzma" -v b="$sevenzip" -v c="$reader_deflate" -v d="$unzip_q" 'BEGIN {
  printf "time ratio, LZMA reader to 7z x: %.2f (goal at most 1.3)\n", a / b
  printf "time ratio, Deflate reader to unzip -q: %.2f (goal at most 1.2)\n", c / d }'
