#!/usr/bin/env bash
# make dist: builds the release presets and writes dist/setup-<version>.zip
# (scripts/dist.py says what goes in). Tools that only some builds make
# (setup-pack and its starter) are built and packed when the build has them.
set -euo pipefail
cd "$(dirname "$0")/.."

# build PRESET TARGET...: configure, then build those targets the build has
# among the optional ones as well.
build() {
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null
  local targets=("$@") have
  have=$(ninja -C "build/$preset" -t targets all 2>/dev/null | sed -n 's/^\([^:]*\): phony$/\1/p')
  for optional in setup-pack setup-starter; do
    if printf '%s\n' "$have" | grep -qx "$optional"; then targets+=("$optional"); fi
  done
  cmake --build --preset "$preset" --target "${targets[@]}"
}

build win32-release setup setup-check
build linux-release setup-check
python3 scripts/dist.py --source . --win32-bin build/win32-release/bin \
  --linux-bin build/linux-release/bin --out dist
