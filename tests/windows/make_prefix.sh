#!/usr/bin/env bash
# Makes the Wine prefixes of one run's Windows tests, one for each test, so that each test has a
# Wine server of its own: the first made anew by wineboot, once per run, the others copies of it.
# A copy shares the first's system32 (630 MB of Wine's own DLLs, which a run only reads) through
# hard links; the rest of it (the registry, the user's folders: some 60 MB) is its own.
#   make_prefix.sh DIR...
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: make_prefix.sh DIR..." >&2; exit 2; }
command -v wineboot >/dev/null || { echo "make_prefix.sh: wineboot not found (apt-get install wine64 wine)" >&2; exit 1; }
export WINEDEBUG=-all
for prefix in "$@"; do
  # A server left from an earlier run on the same folder would serve the old prefix.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
done
first=$1
shift
mkdir -p "$(dirname "$first")"
# No display: the prefix needs none, and no window is to be shown while it is made.
WINEPREFIX=$first env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >/dev/null 2>&1
WINEPREFIX=$first wineserver -w
test -f "$first/system.reg" || { echo "make_prefix.sh: wineboot made no $first/system.reg" >&2; exit 1; }
dlls=drive_c/windows/system32
for prefix in "$@"; do
  mkdir -p "$prefix"
  tar -C "$first" --exclude="./$dlls" -cf - . | tar -C "$prefix" -xf -
  cp -al "$first/$dlls" "$prefix/$dlls"
  test -f "$prefix/system.reg" && test -f "$prefix/$dlls/kernel32.dll" ||
    { echo "make_prefix.sh: the copy $prefix is not whole" >&2; exit 1; }
done
