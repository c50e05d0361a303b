#!/usr/bin/env bash
# Measures the real program's costs on private Xvfb servers: start-up to the first splash flip (on a
# server that already has a client, as a desktop's server always has), CPU of the program and of the
# X server over 20 s of the scene, presentations per second and, of them, those that sent a picture
# to the X server, frame-start jitter, the exit after the space bar, peak memory; then LoadSurfaces
# and the headless replay's frame rate.
#
# Usage: scripts/measure-program.sh [BUILD_DIR] [OTHER_KORVEL]
#   BUILD_DIR     the build measured (default: build)
#   OTHER_KORVEL  another korvel binary measured beside it in the same period, run for run (for
#                 example an unmodified build); one without KORVEL_FLIP_LOG gets a preloaded probe
# Environment:
#   KORVEL_MEASURE_SCREENS  X screens, one run set each (default "640x480x24 1920x1080x24")
#   KORVEL_MEASURE_RUNS     runs per screen and binary (default 3); medians with min and max
#   KORVEL_MEASURE_WM       a window manager to run on each server (openbox, xfwm4, ...; default none)
#   KORVEL_MEASURE_SCENE_S  seconds of the scene the CPU is measured over (default 20)
#   KORVEL_MEASURE_QUICK=1  only the program, no korvel-bench and no replay
set -euo pipefail
source "$(dirname "$0")/measure-kit.sh"
kit_begin measure-program

build=${1:-$root/build}
other=${2:-}
bin=$build/bin
screens=${KORVEL_MEASURE_SCREENS:-640x480x24 1920x1080x24}
runs=${KORVEL_MEASURE_RUNS:-3}
wm=${KORVEL_MEASURE_WM:-}
scene_s=${KORVEL_MEASURE_SCENE_S:-20}
kit_need "$bin/korvel" "$bin/korvel-replay" "$bin/korvel-bench" Xvfb xdotool xprop ${wm:+"$wm"}
[[ -z $other || -x $other ]] || { echo "measure-program: $other is not an executable" >&2; exit 2; }

# For a binary that does not write KORVEL_FLIP_LOG itself (an older build): a probe preloaded into it
# notes the time of every renderer present that follows a texture update, which is how it flipped.
kit_flip_probe
clk_tck=$(getconf CLK_TCK)
run_pids=()
trap 'kill "${run_pids[@]}" 2> /dev/null || true; desktop_end' EXIT

# One run, in a subshell of its own (run with &): korvel (or $2) on a fresh Xvfb of screen $3 (its
# own, stopped at its end); writes one "key=value ..." line to $4.
measure_run() {
  local label=$1 program=$2 screen=$3 result=$4
  local dir korvel_pid="" log
  trap desktop_stop EXIT
  dir=$work/$label-$screen
  mkdir -p "$dir"
  local size=$screen
  [[ $size == *x*x* ]] && size=${size%x*}  # the depth is Xvfb's 24
  start_xvfb "$size"
  local xvfb_pid=$XVFB_PID
  [[ -z $wm ]] || start_window_manager "$wm"
  # A client already connected, as on any desktop: the program's start is measured against a server
  # that has more than one connection to serve.
  xprop -root -spy > /dev/null 2>&1 &
  desktop_track $!
  sleep 0.3
  log=$dir/flips.txt
  : > "$log"
  local start flip_env
  mapfile -t flip_env < <(kit_flip_env "$program" "$log")
  start=$EPOCHREALTIME
  env "${flip_env[@]}" "$program" > "$dir/korvel.out" 2> "$dir/korvel.err" &
  korvel_pid=$!
  desktop_track "$korvel_pid"
  # The splash is 2000 flips; flip 2001 is the scene's first frame.
  local deadline=$((SECONDS + 120))
  while (( $(grep -vc restore "$log" || true) < 2001 )); do
    kill -0 "$korvel_pid" 2> /dev/null || { echo "measure-program: $label ended early:" >&2; cat "$dir/korvel.err" >&2; return 1; }
    (( SECONDS < deadline )) || { echo "measure-program: $label: the scene did not start within 120 s" >&2; return 1; }
    sleep 0.2
  done
  sleep 2
  # A window manager reads the locale's compose table at the first key it sees (openbox: some 10 ms),
  # which a desktop's manager did long ago; a key that types nothing, before anything is measured,
  # keeps that out of the exit's time.
  [[ -z $wm ]] || xdotool key --delay 0 Shift_L
  local cpu0 xcpu0 wall0 cpu1 xcpu1 wall1
  cpu0=$(cpu_ticks "$korvel_pid")
  xcpu0=$(cpu_ticks "$xvfb_pid")
  wall0=$EPOCHREALTIME
  sleep "$scene_s"
  cpu1=$(cpu_ticks "$korvel_pid")
  xcpu1=$(cpu_ticks "$xvfb_pid")
  wall1=$EPOCHREALTIME
  local rss
  rss=$(awk '/^VmHWM:/ {print $2}' "/proc/$korvel_pid/status")
  # The space bar, as a user presses it; the time until the process has ended.
  local window pressed status=0 ended
  window=$(xdotool search --name '^Korvel$' | head -n 1)
  pressed=$EPOCHREALTIME
  # --delay 0: xdotool otherwise sleeps 12 ms after the key before it ends, which was counted here.
  xdotool key --delay 0 --window "$window" space
  wait "$korvel_pid" || status=$?
  ended=$EPOCHREALTIME
  korvel_pid=""
  desktop_stop
  awk -v label="$label" -v screen="$screen" -v wm="${wm:-none}" -v status="$status" -v start="$start" \
      -v pressed="$pressed" -v ended="$ended" -v w0="$wall0" -v w1="$wall1" -v c="$((cpu1 - cpu0))" \
      -v xc="$((xcpu1 - xcpu0))" -v tck="$clk_tck" -v rss="$rss" '
    function pct(v, p,   k) { k = int((p * n + 99) / 100); if (k < 1) k = 1; return v[k] }
    function sort(v, m,   i, j, t) { for (i = 2; i <= m; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t } }
    # The first "restore": the program gives the window back once, then confirms it (a second line).
    $2 == "restore" { if (restore == "") restore = $1; next }
    { flips++; if (flips == 1) first = $1
      if (flips == 2000) splashEnd = $1
      if ($1 >= w0 && $1 <= w1) { inside++; if (NF >= 3) { sentKnown = 1; if ($3 > 0) sent++ } }
      if ($1 >= w0 && $1 <= w1) {
        if (last != "") { n++; gap[n] = ($1 - last) * 1000; dev[n] = gap[n] - 1000 / 60; if (dev[n] < 0) dev[n] = -dev[n]
                          if ($2 != "-" && $2 >= 0) { m++; late[m] = $2 / 1e6 } }
        if (first_in == "") first_in = $1
        last = $1; last_in = $1 } }
    END {
      sort(gap, n); sort(dev, n); interval50 = pct(gap, 50); d90 = pct(dev, 90); d99 = pct(dev, 99)
      if (m > 0) { nn = n; n = m; sort(late, m); l90 = pct(late, 90); l99 = pct(late, 99); n = nn } else { l90 = "-"; l99 = "-" }
      w = w1 - w0
      printf "build=%s screen=%s wm=%s status=%s startup_ms=%.1f cpu_pct=%.2f xserver_cpu_pct=%.2f", label, screen, wm, status, (first - start) * 1000, 100 * c / tck / w, 100 * xc / tck / w
      printf " wake_p90_ms=%s wake_p99_ms=%s", (m > 0 ? sprintf("%.3f", l90) : "-"), (m > 0 ? sprintf("%.3f", l99) : "-")
      printf " interval_p50_ms=%.3f interval_dev_p90_ms=%.3f interval_dev_p99_ms=%.3f", interval50, d90, d99
      printf " splash_s=%.3f scene_hz=%.2f", (splashEnd - first) * 2000 / 1999, (inside - 1) / (last_in - first_in)
      printf " sent_per_s=%s", (sentKnown ? sprintf("%.2f", sent / (w1 - w0)) : "-")
      printf " space_to_exit_ms=%.1f restore_to_exit_ms=%s rss_kib=%s\n", (ended - pressed) * 1000, (restore != "" ? sprintf("%.1f", (ended - restore) * 1000) : "-"), rss
    }' "$log" > "$result"
}

# The median, min and max of one field over the result lines of one build and screen.
summarise() {
  local field=$1
  shift
  awk -v f="$field" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == f && kv[2] != "-") v[++n] = kv[2] + 0 } }
    END { if (!n) { printf "-"; exit }
          for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
          printf "%.6g [%.6g, %.6g]", v[int((n + 1) / 2)], v[1], v[n] }' "$@"
}

echo "measure-program: $runs run(s) per screen ($screens), window manager ${wm:-none}; about $(( (40 + scene_s) * runs * $(wc -w <<< "$screens") )) s"
for screen in $screens; do
  for run in $(seq "$runs"); do
    # The other binary runs at the same time on a server of its own: both meet the same machine.
    measure_run ours "$bin/korvel" "$screen" "$work/ours-$screen-$run.txt" &
    run_pids=($!)
    if [[ -n $other ]]; then
      measure_run other "$other" "$screen" "$work/other-$screen-$run.txt" &
      run_pids+=($!)
    fi
    for pid in "${run_pids[@]}"; do wait "$pid"; done
    run_pids=()
    cat "$work/ours-$screen-$run.txt"
    [[ -n $other ]] && cat "$work/other-$screen-$run.txt"
  done
done

echo
echo "== summary: median [min, max] over $runs run(s) under Xvfb, window manager ${wm:-none}"
fields="startup_ms cpu_pct xserver_cpu_pct scene_hz sent_per_s wake_p90_ms wake_p99_ms interval_p50_ms interval_dev_p90_ms interval_dev_p99_ms splash_s space_to_exit_ms restore_to_exit_ms rss_kib"
for screen in $screens; do
  for label in ours ${other:+other}; do
    echo "$label ($( [[ $label == ours ]] && echo "$bin/korvel" || echo "$other" )), $screen:"
    for field in $fields; do
      printf "  %-22s %s\n" "$field" "$(summarise "$field" "$work/$label-$screen-"*.txt)"
    done
  done
done
cat << 'EOF'
(startup: launch to the first splash flip, an xprop client already connected to the server; cpu: user+sys over the scene, % of one core; wake: how late
 the pacing sleep returned after its deadline, the frame-start jitter; interval_dev: |flip interval -
 16.667 ms|; splash_s: the 2000 splash frames at their mean interval, flips 1 to 2000 (33.333 s at 60 Hz);
 scene_hz: flips (presentations) per second over the CPU window; sent_per_s: of them, those that
 sent a picture to the X server (damage not empty; "-" for a build whose flip log does not tell); space_to_exit: xdotool started with the key to the
 process ended, including xdotool's own start and the wait for the next frame's input step (up to a
 frame); restore_to_exit: from the window being given back to the process ended)
EOF

[[ ${KORVEL_MEASURE_QUICK:-0} == 1 ]] && exit 0

echo
echo "== LoadSurfaces on the real pictures (headless, korvel-bench)"
"$bin/korvel-bench" --benchmark_filter='^load/LoadSurfaces$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_color=false 2> /dev/null | grep -E "LoadSurfaces_(median|stddev)" || true

echo
echo "== headless replay (20,000 frames; median [min, max] of $runs runs)"
frames=20000
shots=$(seq -s , 100 100 "$frames")
for kind in plain shots; do
  for run in $(seq "$runs"); do
    replay_start=$EPOCHREALTIME
    if [[ $kind == plain ]]; then
      "$bin/korvel-replay" --frames "$frames" > /dev/null
    else
      "$bin/korvel-replay" --frames "$frames" --shot "$shots" --out "$work/shots" > /dev/null
    fi
    replay_end=$EPOCHREALTIME
    awk -v n="$frames" -v a="$replay_start" -v b="$replay_end" 'BEGIN { printf "fps=%.0f\n", n / (b - a) }' > "$work/replay-$kind-$run.txt"
  done
  printf "  %-30s %s frames per second\n" "$([[ $kind == plain ]] && echo "without pictures:" || echo "a picture every 100 frames:")" \
    "$(summarise fps "$work/replay-$kind-"*.txt)"
done

echo
echo "== machine"
grep -m 1 "model name" /proc/cpuinfo | sed 's/^model name\s*: /CPU: /'
echo "cores: $(nproc), load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "compiler: $(c++ --version | head -n 1)"
