#!/usr/bin/env bash
# Floods the real program with input once its scene runs, on a private Xvfb under openbox, and
# reports the longest flip interval of each run: 10,000 clicks, then 1,000 Alt+Enter presses (an
# even number: the window must end full screen again). Compare two builds side by side:
#   scripts/measure-input-floods.sh [RUNS] BUILD_DIR...      (default: 3 runs of build/)
set -euo pipefail
source "$(dirname "$0")/measure-kit.sh"
kit_begin measure-input-floods

runs=3
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=("$root/build")
kit_need Xvfb openbox xdotool xwininfo
for build in "${builds[@]}"; do kit_need "$build/bin/korvel"; done

start_xvfb 1280x1024
start_window_manager openbox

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
