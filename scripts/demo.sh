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
win_bin="Z:$(printf '%s' "$bin" | tr '/' '\\')"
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
[ "$status" -eq 0 ] || exit "$status"

# Second run: this machine's JDK registered in the demo prefix the way the
# Temurin installer registers a 64-bit runtime (its release file, the sample
# launcher as bin\javaw.exe and bin\java.exe), and the sample medium asking
# for today's runtimes.
jdk=$(dirname "$(dirname "$(readlink -f "$(command -v java)")")")
version=$(sed -n 's/^JAVA_VERSION="\(.*\)"/\1/p' "$jdk/release" 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "demo: no release file in $jdk: the run with FindModernRuntimes=1 is left out" >&2
fi
if [ -n "$version" ]; then
  folder="jdk-$version-hotspot"
  home=$WINEPREFIX/drive_c/Program\ Files/Eclipse\ Adoptium/$folder
  win_home="C:\\Program Files\\Eclipse Adoptium\\$folder"
  key="HKLM\\Software\\Eclipse Adoptium\\JDK\\$version\\hotspot\\MSI"
  modern=$(mktemp -d /tmp/demo-modern.XXXXXX)
  cleanup() {
    /usr/lib/wine/wine64 reg delete "HKLM\\Software\\Eclipse Adoptium" /f >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX/drive_c/Program Files/Eclipse Adoptium" "$modern"
  }
  trap cleanup EXIT
  mkdir -p "$home/bin"
  cp "$medium/jre/bin/java.exe" "$home/bin/java.exe"
  cp "$medium/jre/bin/java.exe" "$home/bin/javaw.exe"
  cp "$jdk/release" "$home/release"
  /usr/lib/wine/wine64 reg add "$key" /v Path /t REG_SZ /d "$win_home" /f >/dev/null 2>&1
  cp -r "$medium/." "$modern/"
  rm -f "$modern/installer-report.txt" "$modern"/jre/bin/*.log
  sed -i -e 's/^UseInstalledJVM=.*/UseInstalledJVM=1\nFindModernRuntimes=1/' \
         -e 's/^RequiredVendor=.*/RequiredVendor=ANY/' -e 's/^RequiredMinorVersion=.*/RequiredMinorVersion=8/' \
         -e 's/^RequiredBuildVersion=.*/RequiredBuildVersion=0/' \
         -e 's/^AllowHigherVersions=.*/AllowHigherVersions=1/' "$modern/setup.ini"
  echo
  echo "Second run: $jdk registered as Eclipse Temurin $version (64-bit) in the Wine prefix,"
  echo "  HKLM\\Software\\Eclipse Adoptium\\JDK\\$version\\hotspot\\MSI, Path = $win_home"
  echo "  and the sample medium with, in [JVM]:"
  grep -E '^(UseInstalledJVM|FindModernRuntimes|RequiredVendor|Required[A-Za-z]*Version|AllowHigherVersions)=' \
    "$modern/setup.ini" | sed 's/^/    /'
  win_modern="Z:$(printf '%s' "$modern" | tr '/' '\\')"
  timeout 180 /usr/lib/wine/wine64 "$bin/e2erun.exe" "$win_modern" --java --launcher "$win_home\\bin" 2>&1 |
    tr -d '\r' | grep -v "^wine: Read access denied" || status=$?
  [ "$status" -eq 0 ] || exit "$status"
fi

# Third run: the sample medium packed into one program by setup-pack, run from
# a download folder. Wine cannot wait for the Linux launcher, and the private
# folder goes as soon as everything started from it has ended, so here the
# launchers are the recording stand-in (a Windows program that writes down
# its command line outside the folder) instead.
pack_dir=$(mktemp -d /tmp/demo-onefile.XXXXXX)
trap '{ type cleanup >/dev/null 2>&1 && cleanup; }; rm -rf "$pack_dir"' EXIT
mkdir -p "$pack_dir/medium" "$pack_dir/download"
cp -r "$medium/." "$pack_dir/medium/"
rm -f "$pack_dir/medium/installer-report.txt" "$pack_dir/medium"/jre/bin/*.log
win_pack=$(printf 'Z:%s' "$pack_dir" | tr '/' '\\')
for launcher in javaw java; do
  cp "$bin/fakeprog.exe" "$pack_dir/medium/jre/bin/$launcher.exe"
  printf 'log=%s\\received.log\r\n' "$win_pack" >"$pack_dir/medium/jre/bin/$launcher.exe.fake"
done
echo
echo "Third run: the sample medium packed into one program with setup-pack"
/usr/lib/wine/wine64 "$bin/setup-pack.exe" --starter "$win_bin\\setup-starter.exe" \
  -o "$win_pack\\download\\sample-setup.exe" "$win_pack\\medium" 2>&1 | tr -d '\r' |
  grep -v "^wine: Read access denied" | sed 's/^/  /'
# The same medium with Deflate only, for the size beside the default's (LZMA).
/usr/lib/wine/wine64 "$bin/setup-pack.exe" --compression deflate --starter "$win_bin\\setup-starter.exe" \
  -o "$win_pack\\deflated-setup.exe" "$win_pack\\medium" >/dev/null 2>&1 || true
echo "  sample-setup.exe: $(stat -c %s "$pack_dir/download/sample-setup.exe") bytes, LZMA where smaller (with --compression deflate: $(stat -c %s "$pack_dir/deflated-setup.exe" 2>/dev/null || echo '?') bytes); the starter of this x86_64 debug build is $(stat -c %s "$bin/setup-starter.exe") bytes of it"
start=$(date +%s%N)
status=0
(cd "$pack_dir/download" && timeout 180 /usr/lib/wine/wine64 "$win_pack\\download\\sample-setup.exe" \
  -log "$win_pack\\onefile.log") >/dev/null 2>&1 || status=$?
end=$(date +%s%N)
printf '  ended with exit code %d after %d.%01d s\n' "$status" $(((end - start) / 1000000000)) $(((end - start) / 100000000 % 10))
echo "  the starter's events in the log:"
grep -a "one-file setup:" "$pack_dir/onefile.log" | tr -d '\r' | cut -c26- | sed 's/^/    /'
echo "  the Java launcher received (one argument a line):"
sed -n 's/^[0-9]*\targv\t//p' "$pack_dir/received.log" | sed 's/%25/%/g; s/^/    /'
left=$( { find "$WINEPREFIX/drive_c/windows/temp" "$WINEPREFIX"/drive_c/users/*/Temp -maxdepth 1 \
  -name 'setup-*' 2>/dev/null || true; } | wc -l)
echo "  private folders left behind: $left"
exit "$status"
