#!/usr/bin/env bash
# A one-file setup signed with Authenticode: a throwaway certificate made
# here with openssl, signed with osslsigncode. The signature covers the
# archive: verification passes, the signed program still finds and runs its
# medium, and verification fails once one byte of the archive changes.
# Runs inside the Wine session of the tests (WINEPREFIX, DISPLAY).
# Usage: onefile-signing.sh BIN_FOLDER   (exit 77: tools missing, skipped)
set -euo pipefail
bin=$(realpath "$1")
for tool in openssl osslsigncode; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing (scripts/deps.sh installs it)"; exit 77; }
done
wine=/usr/lib/wine/wine64
work=$(mktemp -d /tmp/onefile-signing.XXXXXX)
trap 'rm -rf "$work"' EXIT
win() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# The medium: setup.exe and a fake Java launcher that records its start.
medium=$work/medium
mkdir -p "$medium/jre/bin"
cp "$bin/setup.exe" "$medium/setup.exe"
printf '[Setup]\r\nExitImmediately=0\r\nCheckWinsockVersion=0\r\n[Java]\r\nInstallerJar=setup*.jar\r\nClassPath=.\r\n[JVM]\r\nPath=jre\r\nRequiredMajorVersion=1\r\nRequiredMinorVersion=4\r\nRequiredBuildVersion=2\r\nRequiredVendor=SUN\r\nRequiredType=JRE\r\n' >"$medium/setup.ini"
head -c 50000 /dev/zero | tr '\0' 'j' >"$medium/setup.jar"
for launcher in javaw java; do
  cp "$bin/fakeprog.exe" "$medium/jre/bin/$launcher.exe"
  printf 'log=%s\r\n' "$(win "$work/fakes.log")" >"$medium/jre/bin/$launcher.exe.fake"
done
"$wine" "$bin/setup-pack.exe" --starter "$(win "$bin/setup-starter.exe")" -o "$(win "$work/product.exe")" \
  --product-name "Sample Product" --product-version 3.1.4 --company "Example Ltd" \
  "$(win "$medium")" | tr -d '\r'

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Throwaway test signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n "Sample Product" \
  -in "$work/product.exe" -out "$work/signed.exe" >/dev/null
echo "signed: $(stat -c %s "$work/product.exe") -> $(stat -c %s "$work/signed.exe") bytes"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/signed.exe" >"$work/verify.out" 2>&1 ||
  { cat "$work/verify.out"; echo "FAIL: the signed program does not verify"; exit 1; }
echo "ok: osslsigncode verify passes on the signed program"

# The signed program finds its archive before the signature and runs it.
status=0
(cd "$work" && "$wine" "$work/signed.exe" -unattended -log "$(win "$work/run.log")") || status=$?
[ "$status" -eq 0 ] || { tr -d '\r' <"$work/run.log" 2>/dev/null; echo "FAIL: exit code $status"; exit 1; }
grep -q "javaw.exe" "$work/fakes.log" || { echo "FAIL: the launcher did not start"; exit 1; }
echo "ok: the signed program ran its medium"

# One byte of the archive (the middle of the installer jar's data) changed.
size=$(stat -c %s "$bin/setup-starter.exe")
total=$(stat -c %s "$work/product.exe")
offset=$(( size + (total - size) / 2 ))
cp "$work/signed.exe" "$work/tampered.exe"
byte=$(od -An -tu1 -j "$offset" -N1 "$work/tampered.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(( byte ^ 0x55 )))" | dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc 2>/dev/null
if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/tampered.exe" >"$work/verify.out" 2>&1; then
  cat "$work/verify.out"; echo "FAIL: a changed archive still verifies"; exit 1
fi
echo "ok: osslsigncode verify fails once a byte of the archive changes"
status=0
"$wine" "$work/tampered.exe" -unattended || status=$?
[ "$status" -eq 19 ] || { echo "FAIL: the tampered program ended with $status, not 19"; exit 1; }
echo "ok: the tampered program refuses to run (exit code 19)"
