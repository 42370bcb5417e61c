#!/usr/bin/env bash
# Checks the sample medium with setup-check, then runs setup.exe under Wine
# from a copy of it, with the medium's Java installer on this machine's own
# Java virtual machine, and tells what happened. Called by `make demo` inside
# a Wine session.
# Usage: demo.sh BIN_FOLDER
set -euo pipefail
bin=$(realpath "$1")
medium=$bin/sample-medium
if [ ! -f "$medium/setup-installer.jar" ] || [ ! -x "$medium/jre/bin/java.exe" ]; then
  echo "demo: the sample medium was not built: it needs a JDK (javac, jar, java) and a host C" >&2
  echo "demo: compiler; scripts/deps.sh installs default-jdk-headless when run as root" >&2
  exit 1
fi
# Wine sees the Linux root as drive Z:.
win_medium="Z:$(printf '%s' "$medium" | tr '/' '\\')"
echo "Sample medium: $medium"
echo "  setup.exe, setup.ini (from examples/medium), setup-installer.jar (the Java installer),"
echo "  jre/bin/javaw.exe and java.exe (a launcher that runs $(command -v java || echo java))"
# The medium is checked first, as its author would before shipping it.
echo
echo "Checking the medium with setup-check (warnings count as failures here):"
check=0
/usr/lib/wine/wine64 "$bin/setup-check.exe" --strict --show-command "$win_medium" 2>&1 |
  tr -d '\r' | grep -v "^wine: Read access denied" || check=$?
if [ "$check" -ne 0 ]; then
  echo "demo: setup-check found a fault in the sample medium" >&2
  exit "$check"
fi
echo
start=$(date +%s%N)
status=0
timeout 180 /usr/lib/wine/wine64 "$bin/e2erun.exe" "$win_medium" --java 2>&1 | tr -d '\r' |
  grep -v "^wine: Read access denied" || status=$?
end=$(date +%s%N)
printf '\nThe run under Wine took %d.%01d s.\n' $(((end - start) / 1000000000)) $(((end - start) / 100000000 % 10))
exit "$status"
