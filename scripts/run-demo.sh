#!/usr/bin/env bash
# Installs what the demo needs, builds the demo alone (the program, korvel-replay and the pictures,
# no tests) into build/, and runs it full screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
"$root/scripts/install-deps.sh" build

# A tree that the test script configured keeps its settings; a new one leaves out the tests.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null ||
    { echo "run-demo: configuring build/ failed (see the lines above)" >&2; exit 1; }
fi
# The demo and korvel-replay, which draws the demo's frames as pictures where there is no display.
# In a terminal the build shows its progress ([N/M]); otherwise its output goes to a log.
targets=(--target korvel korvel-replay)
echo "run-demo: building the demo (build/bin/korvel, korvel-replay and the pictures; about a minute the first time)"
if [ -t 1 ]; then
  cmake --build "$build" -j "${KORVEL_JOBS:-$(nproc)}" "${targets[@]}" || { echo "run-demo: the build failed (see the lines above)" >&2; exit 1; }
else
  log=$build/run-demo-build.log
  if ! cmake --build "$build" -j "${KORVEL_JOBS:-$(nproc)}" "${targets[@]}" >"$log" 2>&1; then
    grep -E 'error|Error|FAILED' "$log" | head -n 20 >&2 || tail -n 20 "$log" >&2
    echo "run-demo: the build failed; the whole output is in ${log#"$root"/}" >&2
    exit 1
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set). Without one, see the demo as" >&2
  echo "pictures: build/bin/korvel-replay --frames 2200 --shot 100,2150 --out build/shots" >&2
  exit 1
fi
echo "Korvel: a beach ball drawn in four layers, full screen; a splash screen shows for about 33 s first."
echo "Click the blue bikini bottoms: ball forward; double-click: back. Space exits (after the splash); Alt+Enter: window; Ctrl+C: at once."
exec "$build/bin/korvel"
