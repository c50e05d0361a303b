#!/usr/bin/env bash
# Measures the real program's costs on a private Xvfb server: start-up to the first flip, CPU over
# 30 s of the scene, flip intervals over 10 s, peak memory, then LoadSurfaces and the headless
# replay's frame rate. Usage: scripts/measure-program.sh [BUILD_DIR]   (default: build)
# KORVEL_MEASURE_SCREEN sets the X screen (default 1920x1080x24).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
bin=$build/bin
screen=${KORVEL_MEASURE_SCREEN:-1920x1080x24}
for tool in "$bin/korvel" "$bin/korvel-replay" "$bin/korvel-bench"; do
  [[ -x $tool ]] || { echo "measure-program: $tool is missing; build first (scripts/build.sh)" >&2; exit 2; }
done
command -v Xvfb > /dev/null || { echo "measure-program: Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
korvel_pid=""
cleanup() {
  [[ -n $korvel_pid ]] && kill "$korvel_pid" 2> /dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A probe preloaded into the program notes the wall-clock time of every presented frame: a frame is
# a renderer present that follows a texture update, which is how the SDL back-end flips.
cat > "$work/flip_probe.c" << 'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int updated;
static int out = -1;

int SDL_UpdateTexture(void* texture, const void* rect, const void* pixels, int pitch) {
  static int (*real)(void*, const void*, const void*, int);
  if (!real) real = (int (*)(void*, const void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateTexture");
  updated = 1;
  return real(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (!updated) return;
  updated = 0;
  if (out < 0) {
    const char* path = getenv("KORVEL_FLIP_PROBE");
    if (!path) return;
    out = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) return;
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  char line[48];
  int n = snprintf(line, sizeof line, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
  if (write(out, line, (size_t)n) < 0) {
    /* a lost line only shortens the record */
  }
}
EOF
cc -O2 -shared -fPIC -o "$work/flip_probe.so" "$work/flip_probe.c" -ldl

# A free display number: neither its socket nor its lock file exists.
display=""
for n in $(seq 90 199); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
    display=$n
    break
  fi
done
[[ -n $display ]] || { echo "measure-program: no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 "$screen" -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -e /tmp/.X11-unix/X$display ]] && break
  kill -0 "$xvfb_pid" 2> /dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.05
done

probe=$work/flips.txt
: > "$probe"
clk_tck=$(getconf CLK_TCK)

cpu_ticks() { # utime + stime of a process, in clock ticks
  local stat rest
  stat=$(< "/proc/$1/stat")
  rest=${stat##*) }          # fields from the third on; the name in brackets may hold blanks
  read -r -a fields <<< "$rest"
  echo $(( fields[11] + fields[12] ))
}
flips() { wc -l < "$probe"; }

echo "measure-program: korvel on Xvfb :$display ($screen); about 80 s"
start=$EPOCHREALTIME
DISPLAY=:$display KORVEL_FLIP_STATS=1 KORVEL_FLIP_PROBE=$probe LD_PRELOAD=$work/flip_probe.so \
  "$bin/korvel" > "$work/korvel.out" 2> "$work/korvel.err" &
korvel_pid=$!

# The splash is 2000 flips; flip 2001 is the scene's first frame.
deadline=$((SECONDS + 120))
while (( $(flips) < 2001 )); do
  kill -0 "$korvel_pid" 2> /dev/null || { echo "measure-program: korvel ended early:" >&2; cat "$work/korvel.err" >&2; exit 1; }
  (( SECONDS < deadline )) || { echo "measure-program: the scene did not start within 120 s" >&2; exit 1; }
  sleep 0.2
done
sleep 2
cpu_start=$(cpu_ticks "$korvel_pid")
wall_start=$EPOCHREALTIME
sleep 30
cpu_end=$(cpu_ticks "$korvel_pid")
wall_end=$EPOCHREALTIME
sleep 10
window_end=$EPOCHREALTIME
peak_rss=$(awk '/^VmHWM:/ {print $2 " " $3}' "/proc/$korvel_pid/status")
kill -TERM "$korvel_pid"
status=0
wait "$korvel_pid" || status=$?
korvel_pid=""

first_flip=$(head -n 1 "$probe")
splash_end=$(sed -n 2000p "$probe")
scene_start=$(sed -n 2001p "$probe")

echo
echo "== korvel under Xvfb ($screen), exit status $status"
awk -v s="$start" -v f="$first_flip" 'BEGIN { printf "start to first splash flip: %.1f ms\n", (f - s) * 1000 }'
awk -v a="$splash_end" -v b="$scene_start" \
  'BEGIN { printf "last splash flip to first scene flip (LoadSurfaces, first frame, pacing): %.1f ms\n", (b - a) * 1000 }'
awk -v c="$((cpu_end - cpu_start))" -v t="$clk_tck" -v a="$wall_start" -v b="$wall_end" \
  'BEGIN { w = b - a; printf "CPU over %.1f s of the scene: %.2f s user+sys = %.1f %% of one core\n", w, c / t, 100 * c / t / w }'
echo "peak RSS (VmHWM): $peak_rss"
awk -v from="$wall_end" -v to="$window_end" '
  $1 >= from && $1 <= to { if (n++) d[n - 1] = ($1 - last) * 1000; last = $1 }
  END {
    m = n - 1
    if (m < 2) { print "flip intervals: too few flips"; exit }
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (d[j] < d[i]) { t = d[i]; d[i] = d[j]; d[j] = t }
    p50 = d[int((50 * m + 99) / 100)]; p99 = d[int((99 * m + 99) / 100)]
    printf "flip intervals over %.1f s of the scene (probe at the present): %d flips, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
           to - from, n, p50, p99, d[m]
  }' "$probe"
echo "the platform's own flip statistics (the whole run, splash included):"
grep -h "flips" "$work/korvel.err" | sed 's/^/  /' || echo "  (no statistics line)"

echo
echo "== LoadSurfaces on the real pictures (headless, korvel-bench)"
"$bin/korvel-bench" --benchmark_filter='^load/LoadSurfaces$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_color=false 2> /dev/null | grep -E "LoadSurfaces_(median|stddev)" || true

echo
echo "== headless replay"
frames=6000
replay_start=$EPOCHREALTIME
"$bin/korvel-replay" --frames "$frames" > /dev/null
replay_end=$EPOCHREALTIME
awk -v n="$frames" -v a="$replay_start" -v b="$replay_end" \
  'BEGIN { printf "korvel-replay --frames %d: %.2f s, %.0f frames per second\n", n, b - a, n / (b - a) }'

echo
echo "== machine"
grep -m 1 "model name" /proc/cpuinfo | sed 's/^model name\s*: /CPU: /'
echo "cores: $(nproc), load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "compiler: $(c++ --version | head -n 1)"
