#!/usr/bin/env bash
# Builds the shipped executables twice from copies of the sources in two
# different folders, one after the other, and fails unless the bytes agree.
# usage: check-reproducible.sh SOURCE_DIR [PRESET [TARGET...]]
# PRESET defaults to win32-release, the targets to setup and setup-check.
# No compiler cache takes part: each build compiles every file itself.
set -euo pipefail
src=$(cd "$1" && pwd)
preset=${2:-win32-release}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -ne 0 ] || targets=(setup setup-check)

export CCACHE_DISABLE=1
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
work=$(mktemp -d "${TMPDIR:-/tmp}/reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Both copies first, so both builds see the same sources even if the tree
# changes meanwhile. Folder names of different lengths, so no offset can
# hide a path.
one=$work/a
two=$work/second-build/b
for dir in "$one" "$two"; do
  mkdir -p "$dir"
  tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$dir" -xf -
done

build() {  # build FOLDER: the targets, in FOLDER/out
  local dir=$1
  cmake -S "$dir" -B "$dir/out" --preset "$preset" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
  cmake --build "$dir/out" --parallel 2 --target "${targets[@]}" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }
}

build "$one"
build "$two"
status=0
for t in "${targets[@]}"; do
  # Wherever the preset puts it (its build folder, or a folder of its own).
  a=$(find "$one" -type f \( -name "$t" -o -name "$t.exe" \) -perm -u+x | sort | head -n 1)
  b=$two${a#"$one"}
  if [ -z "$a" ] || [ ! -f "$b" ]; then
    echo "$t: not built"; status=1; continue
  fi
  if cmp -s "$a" "$b"; then
    echo "$(basename "$a"): identical, $(stat -c %s "$a") bytes, sha256 $(sha256sum <"$a" | cut -d' ' -f1)"
  else
    echo "$(basename "$a"): the two builds differ (offset, then the bytes in octal):"
    cmp -l "$a" "$b" | head -n 20
    status=1
  fi
done
exit $status
