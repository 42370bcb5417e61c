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

build() {  # build FOLDER: copy the sources there, build the targets
  local dir=$1
  mkdir -p "$dir"
  tar -C "$src" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$dir" -xf -
  cmake -S "$dir" -B "$dir/out" --preset "$preset" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
  cmake --build "$dir/out" --parallel 2 --target "${targets[@]}" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }
}

# Folder names of different lengths, so no offset can hide a path.
build "$work/a"
build "$work/second-build/b"
status=0
for t in "${targets[@]}"; do
  # Wherever the preset puts it (its build folder, or a folder of its own).
  one=$(find "$work/a" -type f \( -name "$t" -o -name "$t.exe" \) -perm -u+x | sort | head -n 1)
  two=${one/#$work\/a/$work/second-build/b}
  if [ -z "$one" ] || [ ! -f "$two" ]; then
    echo "$t: not built"; status=1; continue
  fi
  if cmp -s "$one" "$two"; then
    echo "$(basename "$one"): identical, $(stat -c %s "$one") bytes, sha256 $(sha256sum <"$one" | cut -d' ' -f1)"
  else
    echo "$(basename "$one"): the two builds differ:"
    cmp -l "$one" "$two" | head -n 20
    status=1
  fi
done
exit $status
