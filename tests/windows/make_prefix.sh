#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests of one run share: made anew, once per run.
#   make_prefix.sh DIR
set -euo pipefail
prefix=$1
command -v wineboot >/dev/null || { echo "make_prefix.sh: wineboot not found (apt-get install wine64 wine)" >&2; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all
# A server left from an earlier run on the same folder would serve the old prefix.
wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
# No display: the prefix needs none, and no window is to be shown while it is made.
env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >/dev/null 2>&1
wineserver -w
test -f "$prefix/system.reg"
