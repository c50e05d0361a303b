#!/usr/bin/env bash
# Makes the Wine prefixes of one run's Windows tests, one for each test, side by side: each made
# anew, once per run, so that each test has a Wine server of its own.
#   make_prefix.sh DIR...
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: make_prefix.sh DIR..." >&2; exit 2; }
command -v wineboot >/dev/null || { echo "make_prefix.sh: wineboot not found (apt-get install wine64 wine)" >&2; exit 1; }
export WINEDEBUG=-all
make_prefix() {
  export WINEPREFIX=$1
  # A server left from an earlier run on the same folder would serve the old prefix.
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  # No display: the prefix needs none, and no window is to be shown while it is made.
  env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >/dev/null 2>&1
  wineserver -w
  test -f "$WINEPREFIX/system.reg" || { echo "make_prefix.sh: wineboot made no $WINEPREFIX/system.reg" >&2; exit 1; }
}
pids=()
for prefix in "$@"; do
  make_prefix "$prefix" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"
