#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Idempotent: a machine that has them all is left alone (no apt-get update).
set -euo pipefail

pkgs=(
  cmake make ninja-build clang libclang-rt-14-dev
  g++ googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64
  wine wine64 xvfb x11-utils libz-mingw-w64
  python3
  zlib1g-dev libz-mingw-w64-dev lzma-dev unzip p7zip-full osslsigncode openssl
)

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

updated=
if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "deps: missing packages: ${missing[*]}" >&2
    echo "deps: run as root (or install them) and try again" >&2
    exit 1
  fi
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  updated=1
  apt-get install -y -q "${missing[@]}"
fi

# A JDK builds the sample medium's Java installer, which the demo and the
# real-JVM test run. Without one both say so; nothing else depends on it.
if ! { command -v javac && command -v jar && command -v java; } >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "deps: no JDK (javac, jar, java): the real-JVM test will be skipped; run as root to install default-jdk-headless" >&2
  else
    echo "deps: installing default-jdk-headless"
    export DEBIAN_FRONTEND=noninteractive
    { [ -n "$updated" ] || apt-get update -q; } && apt-get install -y -q default-jdk-headless ||
      echo "deps: could not install default-jdk-headless: the real-JVM test will be skipped" >&2
  fi
fi
exit 0
