#!/usr/bin/env bash
# Measures korvel.exe under Wine beside the Linux korvel, one after the other on the same Xvfb with
# openbox: the CPU of the program's own process (a percentage of one core, over a stretch of the
# scene) and its flip rate (KORVEL_FLIP_STATS, the whole run), at each screen size. Prints one line a
# run and then the medians with min and max.
#   scripts/measure-windows.sh [--runs N] [--seconds S] [--native DIR] [--windows DIR]
# Defaults: 3 runs, 15 s of scene, build/ and build-windows/ (scripts/build.sh, scripts/build-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
seconds=15
native="$root/build"
windows="$root/build-windows"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --native) native=$2; shift 2 ;;
    --windows) windows=$2; shift 2 ;;
    *) echo "measure-windows.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for f in "$native/bin/korvel" "$windows/bin/korvel.exe"; do
  [ -x "$f" ] || { echo "measure-windows.sh: $f is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
env -u DISPLAY wineboot -i >/dev/null 2>&1
wineserver -w
ticks=$(getconf CLK_TCK)

# The CPU ticks (user + system) of a process so far.
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {  # NAME DISPLAY PROGRAM ARGS...: one run, its line on standard output
  local name=$1 display=$2
  shift 2
  DISPLAY=$display KORVEL_FLIP_STATS=1 "$@" 2>"$work/err" &
  local pid=$!
  # The splash's 2000 frames, then a moment of the scene.
  sleep 36
  local before after
  before=$(cpu "$pid")
  sleep "$seconds"
  after=$(cpu "$pid")
  DISPLAY=$display xdotool key space
  wait "$pid" || true
  local rate
  rate=$(grep -o 'flips [0-9]* in [0-9.]* s ([0-9.]* Hz)' "$work/err" | grep -o '[0-9.]* Hz' | cut -d' ' -f1)
  echo "$name cpu $(echo "scale=1; 100 * ($after - $before) / ($seconds * $ticks)" | bc) % flips ${rate:-?} Hz"
}

results="$work/results"
for size in 640x480 1920x1080; do
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  DISPLAY=$display openbox --config-file /dev/null >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  for run in $(seq "$runs"); do
    measure "linux $size" "$display" "$native/bin/korvel" | tee -a "$results"
    # The Wine server follows one X server: a new one for each size.
    measure "windows $size" "$display" wine "$windows/bin/korvel.exe" | tee -a "$results"
  done
  wineserver -k 2>/dev/null || true
done

echo "medians (min-max) over $runs runs:"
for name in "linux 640x480" "windows 640x480" "linux 1920x1080" "windows 1920x1080"; do
  for column in 3 6; do
    grep "^$name " "$results" | awk -v c=$(( column + $(echo "$name" | wc -w) - 1 )) '{ print $c }' | sort -n |
      awk -v label="$name $([ $column = 3 ] && echo cpu% || echo flips/s)" \
        '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "  %-28s %s (%s-%s)\n", label, m, v[1], v[NR] }'
  done
done
