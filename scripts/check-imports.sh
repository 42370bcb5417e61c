#!/usr/bin/env bash
# Fails when the executable imports a DLL outside the system set it is meant
# for, or a function that must be looked up at run time, or is not marked
# terminal-server aware. Prints its size.
set -u
objdump=$1
exe=$2

# Only libraries that Windows always loads from its own directory: any other
# static import is looked for beside the executable first, where a planted
# file of that name would run before the program does. The rest (shell32,
# comctl32, setupapi, version, ...) is loaded at run time by full path.
allowed_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll"
# Functions that older Windows versions lack (the first 95 release has no
# GetDiskFreeSpaceEx nor window change reports, and the 95 family no file
# security; netapi32 and ws2_32 are refused above as whole libraries: they
# are loaded at run time). The wide forms read on the NT family are looked
# up too: Windows 95 lacks some.
forbidden_funcs="GlobalMemoryStatusEx GetDiskFreeSpaceExA SetWinEventHook UnhookWinEvent
  SetFileSecurityA GetKernelObjectSecurity SetKernelObjectSecurity GetShortPathNameW
  SetCurrentDirectoryW GetEnvironmentVariableW RegQueryValueExW MessageBoxW AttachConsole"

dump=$("$objdump" -p "$exe") || { echo "cannot read $exe"; exit 1; }
status=0
dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
for d in $dlls; do
  case " $allowed_dlls " in
    *" $d "*) ;;
    *) echo "imports from a DLL outside the system set: $d"; status=1 ;;
  esac
done
funcs=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {inside=1; next} inside && NF==3 && $1 ~ /^[0-9a-f]+$/ {print $3}')
for f in $forbidden_funcs; do
  if printf '%s\n' "$funcs" | grep -qx "$f"; then
    echo "imports $f, which must be looked up at run time"; status=1
  fi
done
# Terminal-server aware (IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE): on
# a session host the system then names its own Windows folder, not the
# user's private one.
characteristics=$(printf '%s\n' "$dump" | sed -n 's/^DllCharacteristics[[:space:]]*//p')
if [ $(( 0x${characteristics:-0} & 0x8000 )) -eq 0 ]; then
  echo "not marked terminal-server aware (DllCharacteristics ${characteristics:-none})"; status=1
fi
echo "imported DLLs: $(echo $dlls)"
echo "size of $(basename "$exe"): $(stat -c %s "$exe") bytes"
exit $status
