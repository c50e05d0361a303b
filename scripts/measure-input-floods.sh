#!/usr/bin/env bash
# Floods the real program with input once its scene runs, on a private Xvfb under openbox, and
# reports the longest flip interval of each run: 10,000 clicks, then 1,000 Alt+Enter presses (an
# even number: the window must end full screen again). Compare two builds side by side:
#   scripts/measure-input-floods.sh [RUNS] BUILD_DIR...      (default: 3 runs of build/)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=3
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=("$root/build")
for tool in Xvfb openbox xdotool xwininfo; do
  command -v "$tool" > /dev/null || { echo "measure-input-floods: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(tr -d '\n ' < "$work/display")
openbox > /dev/null 2>&1 &
pids+=($!)
sleep 1

for build in "${builds[@]}"; do
  for run in $(seq "$runs"); do
    KORVEL_FLIP_STATS=1 "$build/bin/korvel" 2> "$work/stats" &
    korvel=$!
    sleep 36  # the splash and the scene's loading
    xdotool mousemove 640 512 click --repeat 10000 --delay 0 1
    sleep 2
    window=$(xdotool search --name '^Korvel$' | head -1)
    xdotool key --repeat 1000 --delay 0 alt+Return
    sleep 4
    width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
    kill -TERM "$korvel"
    wait "$korvel" || true
    max=$(grep -o 'max [0-9.]* ms' "$work/stats" | awk '{print $2}')
    echo "$build run $run: longest flip interval ${max:-?} ms; window width after the toggles ${width:-?} (full screen 1280)"
  done
done
