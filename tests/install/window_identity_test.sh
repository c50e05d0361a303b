#!/usr/bin/env bash
# The real program on a private Xvfb: with --help, --version or a bad argument it creates no window
# at all; its window carries the icon the picture generator drew (the very pixels of korvel-48.png)
# and the window class that the desktop entry names in StartupWMClass.
# Usage: window_identity_test.sh KORVEL ICON_PIXELS_INC DESKTOP_FILE
set -euo pipefail
korvel=$1 icon_pixels=$2 desktop_file=$3
source "$(dirname "$0")/../support/desktop.sh"
desktop_begin korvel-install-test
fail() { desktop_fail "$@"; }

start_xvfb 640x480

# xev reports every window created on the screen; the program's own run below shows that it does.
# A property set on the root window tells when it is listening.
xev -root -event substructure -event property >"$work/xev" 2>&1 &
desktop_track "$!"
# (On a machine busy with the rest of the suite xev took more than 5 s to start listening.)
for _ in $(seq 300); do
  xprop -root -f _KORVEL_TEST_PROBE 8s -set _KORVEL_TEST_PROBE 1
  grep -q PropertyNotify "$work/xev" && break
  sleep 0.1
done
grep -q PropertyNotify "$work/xev" || fail "xev does not report the root window's events within 30 s"
for args in --help --version --nonsense "--help=1"; do
  timeout 10 "$korvel" $args >/dev/null 2>&1 || true
done
sleep 0.3
if grep -q CreateNotify "$work/xev"; then fail "korvel created a window for --help, --version or a bad argument"; fi

"$korvel" >"$work/out" 2>"$work/err" &
korvel_pid=$!
desktop_track "$korvel_pid"
window=$(wait_for_window Korvel 20) || fail "no window titled Korvel within 20 s: $(cat "$work/err")"
grep -q CreateNotify "$work/xev" || fail "xev saw no window created, so it cannot vouch for the runs before"

# The class: WM_CLASS(STRING) = "korvel", "korvel"
wm_class=$(xprop -id "$window" WM_CLASS)
wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
[ -n "$wanted" ] || fail "$desktop_file has no StartupWMClass"
echo "$wm_class"
[[ $wm_class == *"\"$wanted\"" ]] || fail "the window's class is not the desktop entry's \"$wanted\": $wm_class"

# The icon: width, height, then width x height ARGB values, the same as the generated ones.
# SDL maps the window as it creates it, and sets the icon just after: wait for it a moment.
for _ in $(seq 50); do
  icon=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //; s/, /\n/g')
  [ "$(echo "$icon" | wc -l)" -gt 2 ] && break
  sleep 0.1
done
[ "$(echo "$icon" | wc -l)" -gt 2 ] || fail "the window has no _NET_WM_ICON: $icon"
[ "$(echo "$icon" | sed -n 1,2p | tr '\n' ' ')" = "48 48 " ] || fail "the icon is not 48 x 48"
echo "$icon" | tail -n +3 >"$work/window-icon"
grep -v "^//" "$icon_pixels" | grep -o '0x[0-9A-F]*' | while read -r value; do echo $((value)); done >"$work/drawn-icon"
cmp -s "$work/window-icon" "$work/drawn-icon" || fail "the window's icon differs from the drawn icon $icon_pixels"
echo "_NET_WM_ICON: 48 x 48, the drawn icon's $(wc -l <"$work/drawn-icon") pixels"

kill -TERM "$korvel_pid"
status=0
wait "$korvel_pid" || status=$?
[ "$status" -eq 0 ] || fail "korvel ended with status $status after SIGTERM: $(cat "$work/err")"
echo "PASS"
