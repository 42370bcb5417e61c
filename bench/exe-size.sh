#!/usr/bin/env bash
# Size of the shipped executable, built fresh in the release preset.
set -eu
cd "$(dirname "$0")/.."
cmake --preset win32-release >/dev/null
cmake --build --preset win32-release --target setup >/dev/null
exe=build/win32-release/bin/setup.exe
echo "setup.exe (i686 release): $(stat -c %s "$exe") bytes"
