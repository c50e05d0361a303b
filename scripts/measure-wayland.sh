#!/usr/bin/env bash
# Measures korvel as a native Wayland client (SDL_VIDEODRIVER=wayland) on a nested compositor inside a
# private Xvfb, with no GPU: CPU of korvel and of the compositor over the scene, and flips per second;
# another build beside it in the same period, run for run, on a compositor of its own.
#
# Usage: scripts/measure-wayland.sh COMPOSITOR [BUILD_DIR] [OTHER_BIN_DIR]
#   COMPOSITOR     weston (its X11 back-end), sway (WLR_BACKENDS=x11, the pixman renderer; sway
#                  refuses root, so it runs as a throw-away user made here, korvel-sway), mutter
#                  (--nested, without Xwayland) or kwin (kwin_wayland in a window on the X server;
#                  a copy without its file capabilities where the kernel refuses to run it with them)
#   BUILD_DIR      the build measured (default: build)
#   OTHER_BIN_DIR  another build's bin/ measured beside it (for example an unmodified build)
# Environment:
#   KORVEL_MEASURE_RUNS     runs per binary (default 3); medians with min and max
#   KORVEL_MEASURE_SCENE_S  seconds of the scene measured (default 20)
#   KORVEL_MEASURE_SIZE     the compositor's output in pixels, WIDTHxHEIGHT (default 1280x960)
#   KORVEL_MEASURE_SCALE    the compositor's output scale (default 1)
#   KORVEL_MEASURE_SHOTS    a folder for a picture of the X screen at the end of each run (default none)
#   KORVEL_MEASURE_KEYS     keys typed into the compositor's window once the scene runs, a second
#                           apart, before the CPU is measured (xdotool names: "alt+Return alt+Return")
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
compositor=${1:?usage: measure-wayland.sh weston|sway|mutter|kwin [BUILD_DIR] [OTHER_BIN_DIR]}
build=${2:-$root/build}
other=${3:-}
runs=${KORVEL_MEASURE_RUNS:-3}
scene_s=${KORVEL_MEASURE_SCENE_S:-20}
size=${KORVEL_MEASURE_SIZE:-1280x960}
scale=${KORVEL_MEASURE_SCALE:-1}
shots=${KORVEL_MEASURE_SHOTS:-}
keys=${KORVEL_MEASURE_KEYS:-}
width=${size%x*}
height=${size#*x}
case $compositor in
  weston|sway|mutter) compositor_command=$compositor ;;
  kwin) compositor_command=kwin_wayland ;;
  *) echo "measure-wayland: weston, sway, mutter or kwin, not $compositor" >&2; exit 2 ;;
esac
for command in Xvfb xdotool "$compositor_command"; do
  command -v "$command" > /dev/null || { echo "measure-wayland: $command is not installed" >&2; exit 2; }
done
[[ -x $build/bin/korvel ]] || { echo "measure-wayland: $build/bin/korvel is missing" >&2; exit 2; }
[[ -z $other || -x $other/korvel ]] || { echo "measure-wayland: $other/korvel is missing" >&2; exit 2; }
[[ -z $shots ]] || { mkdir -p "$shots" && command -v import > /dev/null; } ||
  { echo "measure-wayland: pictures need ImageMagick's import" >&2; exit 2; }

user=korvel-sway
if [[ $compositor == sway && $(id -u) == 0 ]]; then
  id "$user" > /dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
fi

work=$(mktemp -d)
chmod 755 "$work"
if [[ $compositor == kwin ]] && ! kwin_wayland --version > /dev/null 2>&1; then
  # kwin_wayland carries file capabilities, which a container that forbids new privileges will not
  # run; a copy has none and runs the same.
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  compositor_command=$work/kwin_wayland
fi
run_pids=()
cleanup() {
  for pid in "${run_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

clk_tck=$(getconf CLK_TCK)
cpu_ticks() { # utime + stime of a process and of its threads, in clock ticks
  local stat rest
  stat=$(< "/proc/$1/stat")
  rest=${stat##*) }
  read -r -a fields <<< "$rest"
  echo $(( fields[11] + fields[12] ))
}

free_display() {
  local n
  for n in $(seq "$1" 499); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then echo "$n"; return; fi
  done
  echo "measure-wayland: no free X display number" >&2
  return 1
}

# One run: Xvfb :$4, the compositor in it, korvel $2 on the compositor; one "key=value" line to $3.
measure_run() {
  local label=$1 program=$2 result=$3 display=$4
  local dir=$work/$label-$display xvfb_pid="" comp_pid="" korvel_pid=""
  trap 'kill $korvel_pid $comp_pid $xvfb_pid 2> /dev/null || true' EXIT
  mkdir -p "$dir/runtime"
  chmod 700 "$dir/runtime"
  Xvfb ":$display" -screen 0 "$((width + 64))x$((height + 64))x24" -nolisten tcp > "$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.05; done
  if [[ $compositor == weston ]]; then
    DISPLAY=:$display XDG_RUNTIME_DIR=$dir/runtime weston --backend=x11-backend.so --socket=wl-measure \
      --idle-time=0 --width="$((width / scale))" --height="$((height / scale))" --scale="$scale" \
      > "$dir/compositor.log" 2>&1 &
    comp_pid=$!
  elif [[ $compositor == mutter ]]; then
    # A session bus of its own, which mutter needs; its nested window takes the output's size.
    DISPLAY=:$display XDG_RUNTIME_DIR=$dir/runtime MUTTER_DEBUG_DUMMY_MODE_SPECS=${width}x$height \
      MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$scale dbus-run-session -- \
      mutter --nested --wayland --no-x11 --wayland-display=wl-measure > "$dir/compositor.log" 2>&1 &
    comp_pid=$!
  elif [[ $compositor == kwin ]]; then
    XDG_RUNTIME_DIR=$dir/runtime dbus-run-session -- "$compositor_command" --x11-display ":$display" \
      --socket wl-measure --width "$((width / scale))" --height "$((height / scale))" --scale "$scale" \
      --no-lockscreen --no-global-shortcuts > "$dir/compositor.log" 2>&1 &
    comp_pid=$!
  else
    chown "$user" "$dir/runtime"
    printf 'output * resolution %sx%s scale %s\nexec true\n' "$width" "$height" "$scale" > "$dir/sway.conf"
    chmod 644 "$dir/sway.conf"
    # sway then names its socket itself; korvel is told where it is.
    setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
      env -i PATH="$PATH" DISPLAY=":$display" XDG_RUNTIME_DIR="$dir/runtime" WLR_BACKENDS=x11 \
      WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 WAYLAND_DISPLAY=wl-measure sway -c "$dir/sway.conf" \
      > "$dir/compositor.log" 2>&1 &
    comp_pid=$!
  fi
  local socket=""
  for _ in $(seq 200); do
    socket=$(cd "$dir/runtime" && ls -1 2> /dev/null | grep -E '^wayland-[0-9]+$|^wl-measure$' | head -n 1 || true)
    [[ -n $socket ]] && break
    sleep 0.05
  done
  [[ -n $socket ]] || { echo "measure-wayland: $compositor did not start:" >&2; cat "$dir/compositor.log" >&2; return 1; }
  if [[ $compositor == mutter || $compositor == kwin ]]; then
    # The compositor is the session bus runner's child: its CPU is counted, not the runner's.
    local child
    child=$(pgrep -P "$comp_pid" -f "${compositor_command##*/}" | head -n 1 || true)
    [[ -n $child ]] || { echo "measure-wayland: $compositor's process not found" >&2; return 1; }
    comp_pid="$child $comp_pid"
  fi
  sleep 1
  local log=$dir/flips.txt
  : > "$log"
  chmod 666 "$log"
  WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR=$dir/runtime SDL_VIDEODRIVER=wayland KORVEL_FLIP_LOG=$log \
    env -u DISPLAY "$program" --verbose > "$dir/korvel.out" 2> "$dir/korvel.err" &
  korvel_pid=$!
  local deadline=$((SECONDS + 120))
  while (( $(grep -vc restore "$log" || true) < 2001 )); do  # the splash is 2000 flips
    kill -0 "$korvel_pid" 2> /dev/null || { echo "measure-wayland: $label ended early:" >&2; cat "$dir/korvel.err" >&2; return 1; }
    (( SECONDS < deadline )) || { echo "measure-wayland: $label: no scene within 120 s" >&2; return 1; }
    sleep 0.2
  done
  sleep 2
  if [[ -n $keys ]]; then
    # The compositor's window takes X's keyboard and pointer, and passes them to its focused client.
    local window
    window=$(DISPLAY=:$display xdotool search --onlyvisible --name . 2> /dev/null | head -n 1 || true)
    [[ -z $window ]] || DISPLAY=:$display xdotool mousemove --window "$window" 200 200 windowfocus "$window" 2> /dev/null || true
    for key in $keys; do
      DISPLAY=:$display xdotool key --delay 0 "$key"
      sleep 1
    done
    sleep 1
  fi
  local cpu0 ccpu0 xcpu0 wall0 cpu1 ccpu1 xcpu1 wall1
  cpu0=$(cpu_ticks "$korvel_pid"); ccpu0=$(cpu_ticks "${comp_pid%% *}"); xcpu0=$(cpu_ticks "$xvfb_pid")
  wall0=$EPOCHREALTIME
  sleep "$scene_s"
  cpu1=$(cpu_ticks "$korvel_pid"); ccpu1=$(cpu_ticks "${comp_pid%% *}"); xcpu1=$(cpu_ticks "$xvfb_pid")
  wall1=$EPOCHREALTIME
  if [[ -n $shots ]]; then
    DISPLAY=:$display import -window root "$shots/$compositor-$label-$display.png" 2> /dev/null || true
    cp "$dir/korvel.err" "$shots/$compositor-$label-$display.err"
  fi
  local lines
  lines=$(grep -c '' "$dir/korvel.err" || true)
  kill "$korvel_pid" 2> /dev/null || true
  wait "$korvel_pid" 2> /dev/null || true
  korvel_pid=""
  kill $comp_pid "$xvfb_pid" 2> /dev/null || true
  awk -v label="$label" -v c="$((cpu1 - cpu0))" -v cc="$((ccpu1 - ccpu0))" -v xc="$((xcpu1 - xcpu0))" \
      -v tck="$clk_tck" -v w0="$wall0" -v w1="$wall1" -v lines="$lines" -v comp="$compositor" '
    $2 == "restore" { next }
    $1 >= w0 && $1 <= w1 { inside++ }
    END { w = w1 - w0
      printf "build=%s compositor=%s korvel_cpu_pct=%.2f compositor_cpu_pct=%.2f xvfb_cpu_pct=%.2f flips_per_s=%.2f stderr_lines=%d\n",
        label, comp, 100 * c / tck / w, 100 * cc / tck / w, 100 * xc / tck / w, inside / w, lines }' "$log" > "$result"
  grep -m1 'presentation:' "$dir/korvel.err" | sed "s/^/  $label: /" >> "$result" || true
}

summarise() {
  local field=$1
  shift
  awk -v f="$field" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == f) v[++n] = kv[2] + 0 } }
    END { if (!n) { printf "-"; exit }
          for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
          printf "%.4g [%.4g, %.4g]", v[int((n + 1) / 2)], v[1], v[n] }' "$@"
}

echo "measure-wayland: $compositor ${size} scale $scale, $runs run(s) of ${scene_s} s; load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
  first=$(free_display 150)
  measure_run ours "$build/bin/korvel" "$work/ours-$run.txt" "$first" &
  run_pids=($!)
  if [[ -n $other ]]; then
    sleep 0.3
    measure_run other "$other/korvel" "$work/other-$run.txt" "$(free_display $((first + 1)))" &
    run_pids+=($!)
  fi
  for pid in "${run_pids[@]}"; do wait "$pid"; done
  run_pids=()
  cat "$work/ours-$run.txt"
  [[ -z $other ]] || cat "$work/other-$run.txt"
done
echo
echo "== summary: median [min, max] over $runs run(s), $compositor $size scale $scale; load now $(cut -d' ' -f1-3 /proc/loadavg)"
for label in ours ${other:+other}; do
  echo "$label ($( [[ $label == ours ]] && echo "$build/bin" || echo "$other" )):"
  for field in korvel_cpu_pct compositor_cpu_pct xvfb_cpu_pct flips_per_s stderr_lines; do
    printf "  %-20s %s\n" "$field" "$(summarise "$field" "$work/$label-"*.txt)"
  done
done
