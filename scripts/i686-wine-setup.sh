#!/usr/bin/env bash
# Prepares what the i686 end-to-end tier runs in: Debian's 32-bit Wine
# unpacked into a private root and qemu-i386 user-mode emulation (this
# kernel runs no 32-bit code). Nothing i386 is installed: the packages are
# downloaded and unpacked with dpkg -x, so the system's own Wine stays as
# it is. Quick when done already; says what failed when a step fails.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/i686-wine.env"

die() { echo "i686-wine: $*" >&2; exit 1; }

wine_version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) ||
  die "the 64-bit Wine (package wine64) is not installed: run scripts/deps.sh first"
# Bump the layout number when what is unpacked or written changes.
stamp="layout 1, wine32 $wine_version"
if [ "$(cat "$I686_WINE/ready" 2>/dev/null)" = "$stamp" ] && [ -x "$I686_WINE_QEMU" ] &&
   [ -x "$I686_WINE_ROOT/usr/lib/wine/wine" ]; then
  exit 0
fi

[ "$(id -u)" -eq 0 ] || die "preparing $I686_WINE needs root (apt-get); run as root and try again"
[ -f /usr/i686-w64-mingw32/lib/zlib1.dll ] ||
  die "MinGW's zlib1.dll is missing (package libz-mingw-w64): run scripts/deps.sh first"
command -v ldconfig >/dev/null || export PATH=$PATH:/usr/sbin:/sbin
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || die "cannot tell the Debian release from /etc/os-release"

echo "i686-wine: preparing $I686_WINE (32-bit Wine $wine_version, qemu-i386 from $codename-backports)"
started=$(date +%s)
mkdir -p "$I686_WINE/debs" "$I686_WINE/apt/lists/partial" "$I686_WINE/apt/archives/partial"
export DEBIAN_FRONTEND=noninteractive

# 1. The i386 packages: the architecture known to apt (lists only), the
#    closure of wine32:i386 resolved against this system, its i386 part
#    downloaded alone (apt would also fetch updates of amd64 packages).
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "i686-wine: adding the i386 architecture to dpkg (package lists only, nothing installed)"
  dpkg --add-architecture i386
fi
if ! apt-cache show "wine32:i386=$wine_version" >/dev/null 2>&1; then
  apt-get update -q || die "apt-get update failed (with the i386 architecture added)"
  apt-cache show "wine32:i386=$wine_version" >/dev/null 2>&1 ||
    die "wine32:i386 $wine_version is not offered by this machine's package sources"
fi
uris=$(apt-get install --print-uris -q -y --no-install-recommends "wine32:i386=$wine_version" 2>&1) ||
  die "apt cannot resolve wine32:i386 $wine_version: $(echo "$uris" | tail -5)"
# "'URI' name_version_i386.deb size hash", the epoch's colon written %3a.
mapfile -t wanted < <(echo "$uris" | awk '$1 ~ /^\x27/ && $2 ~ /_i386\.deb$/ {
  split($2, f, "_"); v = f[2]; gsub(/%3a/, ":", v); print f[1] ":i386=" v }')
[ ${#wanted[@]} -gt 0 ] || die "apt resolved no i386 package for wine32:i386"
missing=()
for pv in "${wanted[@]}"; do
  name=${pv%%:i386=*} version=${pv#*=}
  [ -f "$I686_WINE/debs/${name}_${version//:/%3a}_i386.deb" ] || missing+=("$pv")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "i686-wine: downloading ${#missing[@]} of ${#wanted[@]} i386 packages"
  (cd "$I686_WINE/debs" && apt-get download -q -o APT::Sandbox::User=root "${missing[@]}") ||
    die "downloading the i386 packages failed (see above); nothing was unpacked"
fi

# 2. qemu-user (static) from the backports suite, through a private apt
#    configuration: the system's sources and lists stay as they are.
if [ ! -x "$I686_WINE_QEMU" ]; then
  uri=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(ORIGIN)' 2>/dev/null |
        awk -v c="$codename" '$2 == c && $3 == "Debian" { print $1; exit }')
  [ -n "$uri" ] || die "no Debian archive for $codename among this machine's package sources"
  echo "deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $codename-backports main" \
    >"$I686_WINE/apt/sources.list"
  apt_private=(-o "Dir::Etc::sourcelist=$I686_WINE/apt/sources.list" -o Dir::Etc::sourceparts=-
               -o "Dir::State::lists=$I686_WINE/apt/lists" -o "Dir::Cache::archives=$I686_WINE/apt/archives"
               -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Architectures::=amd64)
  apt-get "${apt_private[@]}" -o APT::Sandbox::User=root update -q ||
    die "reading the $codename-backports package list failed"
  rm -f "$I686_WINE"/apt/archives/qemu-user_*.deb
  (cd "$I686_WINE/apt/archives" && apt-get "${apt_private[@]}" download -q -o APT::Sandbox::User=root "qemu-user/$codename-backports") ||
    die "downloading qemu-user from $codename-backports failed"
  mkdir -p "$I686_WINE/qemu.new"
  dpkg-deb --fsys-tarfile "$I686_WINE"/apt/archives/qemu-user_*.deb |
    tar -x -C "$I686_WINE/qemu.new" ./usr/bin/qemu-i386 || die "unpacking qemu-i386 failed"
  mkdir -p "$(dirname "$I686_WINE_QEMU")"
  mv "$I686_WINE/qemu.new/usr/bin/qemu-i386" "$I686_WINE_QEMU"
  rm -rf "$I686_WINE/qemu.new" "$I686_WINE"/apt/archives/qemu-user_*.deb
fi
"$I686_WINE_QEMU" --version | head -1

# 3. The private root: unpacked afresh, then made usable by the emulator.
rm -rf "$I686_WINE_ROOT.new"
mkdir -p "$I686_WINE_ROOT.new"
for pv in "${wanted[@]}"; do
  name=${pv%%:i386=*} version=${pv#*=}
  dpkg -x "$I686_WINE/debs/${name}_${version//:/%3a}_i386.deb" "$I686_WINE_ROOT.new" ||
    die "unpacking $name failed"
done
mkdir -p "$I686_WINE_ROOT.new/etc"
echo 'include /etc/ld.so.conf.d/*.conf' >"$I686_WINE_ROOT.new/etc/ld.so.conf"
ldconfig -r "$I686_WINE_ROOT.new" || die "ldconfig on the private root failed"
# Wine starts a child process by executing its preloader beside the loader;
# the kernel cannot, so the preloader becomes the emulator.
printf '#!/bin/sh\nexec "%s" "$@"\n' "$I686_WINE_QEMU" >"$I686_WINE_ROOT.new/usr/lib/wine/wine-preloader"
chmod 755 "$I686_WINE_ROOT.new/usr/lib/wine/wine-preloader"
rm -rf "$I686_WINE_ROOT"
mv "$I686_WINE_ROOT.new" "$I686_WINE_ROOT"
# Packages of an older Wine or older libraries are not needed again.
declare -A current=()
for pv in "${wanted[@]}"; do
  name=${pv%%:i386=*} version=${pv#*=}
  current["${name}_${version//:/%3a}_i386.deb"]=1
done
for f in "$I686_WINE"/debs/*.deb; do
  [ -n "${current[${f##*/}]:-}" ] || rm -f "$f"
done
echo "$stamp" >"$I686_WINE/ready"
echo "i686-wine: ready in $(( $(date +%s) - started )) s"
