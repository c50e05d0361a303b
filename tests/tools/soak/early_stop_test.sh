#!/usr/bin/env sh
# korvel-soak where it finds no pictures stops at frame 0: one line says the run stopped early, the
# summary prints no memory figure as a number it never took, and the status is 1.
# Usage: early_stop_test.sh KORVEL_SOAK EMPTY_DIR
status=0
out=$("$1" --assets "$2" 2>&1) || status=$?
echo "$out"
[ "$status" -eq 1 ] || { echo "FAIL: status $status, not 1"; exit 1; }
echo "$out" | grep -q "^korvel-soak: the run stopped early, at frame 0 of 1000000, with status 1$" ||
  { echo "FAIL: no line saying the run stopped early"; exit 1; }
echo "$out" | grep -q "no RSS at frame 3000 (the run had 0 frames), none at the last frame" ||
  { echo "FAIL: the summary does not say which memory figures are missing"; exit 1; }
if echo "$out" | grep -q -- "-1 KiB"; then echo "FAIL: a figure printed as -1 KiB"; exit 1; fi
echo "PASS"
