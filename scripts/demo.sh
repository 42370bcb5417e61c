#!/usr/bin/env bash
# Runs setup.exe on a copy of the sample medium under Wine and tells what
# happened. Called by `make demo` inside a Wine session.
set -eu
bin=$(realpath "$1")
medium=$(realpath "$2")
# Wine sees the Linux root as drive Z:.
win_medium="Z:$(printf '%s' "$medium" | tr '/' '\\')"
echo "Running setup.exe from the sample medium $medium"
/usr/lib/wine/wine64 "$bin/e2erun.exe" "$win_medium" | tr -d '\r'
