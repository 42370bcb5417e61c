#!/usr/bin/env bash
# Figures of the one-file setup on a medium that holds a real Java runtime
# image (made with jlink from this machine's JDK):
#  - the one-file program's size against `zip -9 -X` of the same folder plus
#    the starter (goal: within 1 %);
#  - the time the starter's reader (optimised host build) takes to unpack it
#    against `unzip -q` of the same archive (goal: at most 1.2 times), best of
#    RUNS each, alternating.
# Usage: bash bench/onefile.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
command -v jlink >/dev/null || { echo "onefile: needs jlink (a JDK)" >&2; exit 1; }
starter=build/win32-release/bin/setup-starter.exe
[ -f "$starter" ] || { cmake --preset win32-release >/dev/null && cmake --build --preset win32-release --target setup-starter setup >/dev/null; }
if [ ! -f build/bench/build.ninja ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build/bench --target setup-pack unpack_bench -j2 >/dev/null

work=$(mktemp -d /tmp/onefile-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
medium=$work/medium
mkdir -p "$medium"
jlink --add-modules java.base,java.logging,java.xml --output "$work/image" >/dev/null
cp -rL "$work/image" "$medium/jre"   # links as the files they point to
# The Windows launchers the setup looks for, as in a Windows runtime image.
cp "$medium/jre/bin/java" "$medium/jre/bin/java.exe"
cp "$medium/jre/bin/java" "$medium/jre/bin/javaw.exe"
cp build/win32-release/bin/setup.exe "$medium/setup.exe"
sed -e 's/^CheckWinsockVersion=1/CheckWinsockVersion=0/' examples/medium/setup.ini >"$medium/setup.ini"
(cd "$work/image" && zip -q -r -9 -X "$medium/setup-installer.jar" release)
medium_bytes=$(du -sb "$medium" | cut -f1)

build/bench/check/setup-pack --starter "$starter" -o "$work/product.exe" "$medium" | grep -v ": note:" || true
[ -f "$work/product.exe" ] || exit 1
(cd "$medium" && zip -q -r -9 -X "$work/reference.zip" .)
packed=$(stat -c %s "$work/product.exe")
reference=$(( $(stat -c %s "$work/reference.zip") + $(stat -c %s "$starter") ))
echo "medium: $medium_bytes bytes in $(find "$medium" -type f | wc -l) files"
echo "one-file program: $packed bytes; zip -9 -X plus the starter: $reference bytes"
awk -v a="$packed" -v b="$reference" 'BEGIN { printf "size ratio: %.4f (%+.2f %%)\n", a / b, (a / b - 1) * 100 }'

now() { date +%s%N; }
best_reader= best_unzip=
for i in $(seq "$runs"); do
  rm -rf "$work/a" "$work/b"
  t0=$(now); build/bench/bench/unpack_bench "$work/product.exe" "$work/a"; t1=$(now)
  unzip -q "$work/reference.zip" -d "$work/b"; t2=$(now)
  r=$(( (t1 - t0) / 1000000 )); u=$(( (t2 - t1) / 1000000 ))
  [ -z "$best_reader" ] || [ "$r" -lt "$best_reader" ] && best_reader=$r
  [ -z "$best_unzip" ] || [ "$u" -lt "$best_unzip" ] && best_unzip=$u
done
diff -r "$work/a" "$medium" >/dev/null && echo "unpacked: identical to the medium"
echo "unpacking, best of $runs: reader $best_reader ms, unzip -q $best_unzip ms"
awk -v a="$best_reader" -v b="$best_unzip" 'BEGIN { printf "time ratio: %.2f\n", a / b }'
