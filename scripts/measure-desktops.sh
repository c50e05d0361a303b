#!/usr/bin/env bash
# Measures the real program on each desktop path: video driver x renderer x scale x window manager.
# For each path: start-up (launch to the first flip, KORVEL_FLIP_LOG's first line; a build that does
# not write that log gets the flip probe of scripts/flip_probe.c preloaded), CPU of one core over 15 s
# of the running scene, and the flip intervals' p50 and p99 over the whole run (KORVEL_FLIP_STATS).
# Paths run a few at a time, each on a private Xvfb (the Wayland ones in weston's X11 back-end on
# it); a path named "baseline" runs another build beside them.
#
#   scripts/measure-desktops.sh [BUILD_DIR] [BASELINE_BUILD_DIR]      (prints a Markdown table)
#
# KORVEL_MEASURE_RUNS (default 3) runs of each path give the median and, in brackets, min-max;
# KORVEL_MEASURE_BATCH (default 4) paths run at a time; KORVEL_MEASURE_PATHS, an extended regular
# expression, keeps only the paths whose names it matches (for example 'wayland|x11-software-sharp-none-1280').
set -euo pipefail
source "$(dirname "$0")/measure-kit.sh"
kit_begin measure-desktops

build=${1:-$root/build}
baseline=${2:-}
kit_need Xvfb "$build/bin/korvel"
kit_flip_probe
ticks=$(getconf CLK_TCK)

# One path: NAME PROGRAM SCREEN WM RENDERER DRIVER ARGS..., in a subshell of its own (run with &):
# its X server, window manager and compositor are its own and stopped at its end.
measure() {
  local name=$1 program=$2 screen=$3 wm=$4 renderer=$5 driver=$6
  shift 6
  local dir=$work/$name
  trap desktop_stop EXIT
  mkdir -p "$dir"
  start_xvfb "$screen"
  local flips=$dir/flips
  : > "$flips"
  local env=(DISPLAY="$DISPLAY" KORVEL_FLIP_STATS=1)
  [[ $renderer == opengl ]] && env+=(SDL_RENDER_DRIVER=opengl)
  [[ $wm == none ]] || start_window_manager "$wm"
  if [[ $driver == wayland ]]; then
    start_weston "$dir/runtime" --width="${screen%x*}" --height="${screen#*x}"
    env=(XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" KORVEL_FLIP_STATS=1)
  fi
  mapfile -t -O "${#env[@]}" env < <(kit_flip_env "$program" "$flips")
  sleep 1
  local start
  start=$EPOCHREALTIME
  env -u DISPLAY -u WAYLAND_DISPLAY "${env[@]}" "$program" "$@" 2> "$dir/err" &
  local korvel=$!
  desktop_track "$korvel"
  for _ in $(seq 1000); do
    [[ -s $flips ]] && break
    sleep 0.01
  done
  sleep 38
  local before after
  before=$(cpu_ticks "$korvel")
  sleep 15
  after=$(cpu_ticks "$korvel")
  kill -TERM "$korvel"  # a background job of a script ignores SIGINT
  wait "$korvel" 2> /dev/null || true
  desktop_stop
  local stats
  stats=$(grep -o 'interval p50 [0-9.]* ms p90 [0-9.]* ms p99 [0-9.]* ms' "$dir/err" || echo "interval p50 ? ms p90 ? ms p99 ? ms")
  local p50 p99
  p50=$(awk '{print $3}' <<< "$stats")
  p99=$(awk '{print $9}' <<< "$stats")
  local startup
  startup=$(awk -v start="$start" 'NR == 1 { printf "%.0f", ($1 - start) * 1000; found = 1 } END { if (!found) print "?" }' "$flips")
  local cpu
  cpu=$(awk -v t="$((after - before))" -v hz="$ticks" 'BEGIN { printf "%.0f", 100 * t / hz / 15 }')
  echo "$name|$cpu|$p50|$p99|$startup" > "$dir/row"
}

# NAME PROGRAM SCREEN WM RENDERER DRIVER ARGS...
paths=(
  "x11-software-sharp-none-1920x1080 $build/bin/korvel 1920x1080 none software x11"
  "x11-software-integer-none-1920x1080 $build/bin/korvel 1920x1080 none software x11 --scale=integer"
  "x11-software-sharp-none-1280x960 $build/bin/korvel 1280x960 none software x11"
  "x11-opengl-sharp-none-1920x1080 $build/bin/korvel 1920x1080 none opengl x11"
  "x11-opengl-integer-none-1920x1080 $build/bin/korvel 1920x1080 none opengl x11 --scale=integer"
  "x11-opengl-sharp-none-1280x960 $build/bin/korvel 1280x960 none opengl x11"
  "x11-software-sharp-openbox-1920x1080 $build/bin/korvel 1920x1080 openbox software x11"
  "x11-software-sharp-xfwm4-1920x1080 $build/bin/korvel 1920x1080 xfwm4 software x11"
  "x11-software-sharp-fluxbox-1920x1080 $build/bin/korvel 1920x1080 fluxbox software x11"
  "wayland-software-sharp-weston-1280x960 $build/bin/korvel 1280x960 none software wayland"
)
if [[ -n $baseline ]]; then
  paths=("baseline-x11-software-none-1920x1080 $baseline/bin/korvel 1920x1080 none software x11" "${paths[@]}"
         "baseline-wayland-software-weston-1280x960 $baseline/bin/korvel 1280x960 none software wayland")
fi
if [[ -n ${KORVEL_MEASURE_PATHS:-} ]]; then
  kept=()
  for path in "${paths[@]}"; do [[ ${path%% *} =~ $KORVEL_MEASURE_PATHS ]] && kept+=("$path"); done
  paths=("${kept[@]}")
fi

batch=${KORVEL_MEASURE_BATCH:-4}
runs=${KORVEL_MEASURE_RUNS:-3}
running=0
for run in $(seq "$runs"); do
  for path in "${paths[@]}"; do
    set -- $path
    name=$1
    shift
    measure "$name.$run" "$@" &
    running=$((running + 1))
    if (( running >= batch )); then wait -n || true; running=$((running - 1)); fi
  done
done
wait || true

echo "| path (driver-renderer-scale-wm-screen) | CPU % of a core | flip p50 ms | flip p99 ms | start-up ms |"
echo "|---|---|---|---|---|"
for path in "${paths[@]}"; do
  name=${path%% *}
  cells=()
  for column in 2 3 4 5; do
    cells+=("$(cat "$work/$name".*/row 2> /dev/null | cut -d'|' -f"$column" | grep -v '^?$' | median_min_max)")
  done
  echo "| $name | ${cells[0]} | ${cells[1]} | ${cells[2]} | ${cells[3]} |"
done
