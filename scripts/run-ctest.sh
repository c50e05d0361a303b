#!/usr/bin/env bash
# CTest over a built tree, forgiving only what drives a real window system or browser.
# Usage: scripts/run-ctest.sh BUILD_DIR [--no-retry] [CTEST ARGUMENTS...]
#
# Every selected test runs once, side by side, two to a core unless the arguments give -j: the
# window-system tests, most of the suite's time, wait out the program's 33 s splash with it nearly
# idle (all 55 side by side on 15 cores kept 1.6 of them busy), and the short headless tests lose
# nothing by sharing a core. The package tests get places of their own beyond those, one each for
# as many as run at once (two: the source tarball's, and one of the two Debian package tests, which
# share a tree): they build and check at the lowest priority for most of a run, and on two cores
# they would otherwise hold two of the four places for several minutes. A test that fails and
# carries a label of a real window system or browser (x11, wayland, browser, windows) and not
# `package` is run again, up to three runs in all: such tests drive an X server, window manager,
# compositor or browser with synthetic input and can lose an event to its timing. Nothing else is
# run again: a headless test that fails once has a fault. A test that hit its timeout is not run
# again either, so a hang costs one timeout, not three. With --no-retry (the sanitizer suite)
# nothing is run again. The run ends with the list of tests that passed only on a retry, so that an
# intermittent fault is seen even when the run passes.
set -euo pipefail
dir=$1
shift
runs=3
if [ "${1:-}" = --no-retry ]; then
  runs=1
  shift
fi
forgiven='x11|wayland|browser|windows'
cd "$dir"
packages=$(ctest -N -L package | grep -cE '^ *Test +#' || true)
jobs=(-j "$((2 * $(nproc) + (packages < 2 ? packages : 2)))")
for arg in "$@"; do
  case $arg in -j* | --parallel*) jobs=() ;; esac
done

mkdir -p Testing/Temporary
failed_list=Testing/Temporary/LastTestsFailed.log
out=$(mktemp -d "${TMPDIR:-/tmp}/korvel-ctest-XXXXXX")
trap 'rm -rf "$out"' EXIT

# Test numbers (as CTest numbers them in this tree) of the tests a retry may forgive.
ctest -N -L "$forgiven" -LE package | sed -nE 's/^ *Test +#([0-9]+): .*/\1/p' | sort -n >"$out/forgiven"

# The numbers and names of the tests that failed in the last run, and of those that timed out.
failed_now() { [ -f "$failed_list" ] && sort -t: -k1,1n "$failed_list" || true; }
timed_out() { sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#([0-9]+): .*\*\*\*Timeout.*/\1/p' "$1" | sort -n; }

rm -f "$failed_list"
status=0
ctest --output-on-failure "${jobs[@]}" "$@" 2>&1 | tee "$out/run1.log" || status=$?
failed_now >"$out/failed1"
if [ "$status" -ne 0 ] && [ ! -s "$out/failed1" ]; then
  echo "run-ctest: ctest failed (status $status) with no failing test named" >&2
  exit "$status"
fi

# A failed test is run again only when it is forgiven and did not time out.
timed_out "$out/run1.log" >"$out/timeouts"
: >"$out/retried"
: >"$out/unforgiven"
while IFS=: read -r number name; do
  if grep -qx "$number" "$out/forgiven" && ! grep -qx "$number" "$out/timeouts"; then
    echo "$number:$name" >>"$out/retried"
  else
    echo "$number:$name" >>"$out/unforgiven"
  fi
done <"$out/failed1"

if [ "$runs" -eq 1 ]; then
  cat "$out/retried" >>"$out/unforgiven"
  : >"$out/retried"
fi
cp "$out/retried" "$out/still"
for run in $(seq 2 "$runs"); do
  [ -s "$out/still" ] || break
  echo
  echo "run-ctest: run $run of $runs for $(wc -l <"$out/still") test(s) that drive a real window system or browser:"
  sed 's/^[0-9]*:/  /' "$out/still"
  cp "$out/still" "$failed_list"
  ctest --rerun-failed --output-on-failure "${jobs[@]}" 2>&1 | tee "$out/run$run.log" || true
  # --rerun-failed leaves the list as it found it when everything passed.
  if grep -qE '^100% tests passed' "$out/run$run.log"; then : >"$out/still"; else failed_now >"$out/still"; fi
done

echo
if [ -s "$out/retried" ]; then
  recovered=$(grep -vxFf "$out/still" "$out/retried" || true)
  if [ -n "$recovered" ]; then
    echo "run-ctest: passed only on a retry ($(wc -l <<<"$recovered")):"
    sed 's/^[0-9]*:/  /' <<<"$recovered"
  fi
fi
[ -s "$out/retried" ] || [ "$runs" -eq 1 ] || echo "run-ctest: no test needed a retry"
cat "$out/still" >>"$out/unforgiven"
if [ -s "$out/unforgiven" ]; then
  echo "run-ctest: failed ($(sort -u "$out/unforgiven" | wc -l)):"
  sort -t: -k1,1n -u "$out/unforgiven" | while IFS=: read -r number name; do
    if grep -qx "$number" "$out/timeouts"; then echo "  $name (timed out; not run again)"; else echo "  $name"; fi
  done
  exit 1
fi
