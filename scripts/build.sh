#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize), pictures included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build"
extra=(-DKORVEL_BUILD_TESTS=ON)  # run-demo.sh may have configured this tree without them
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-sanitize"
  extra+=(-DKORVEL_SANITIZE=ON -DKORVEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" >/dev/null
# In a terminal the build shows its progress ([N/M]); otherwise (a log, CI) its output goes to
# BUILD_DIR/build.log, and a failure shows the errors.
if [ -t 1 ]; then
  exec cmake --build "$dir" -j "$(nproc)"
fi
log=$dir/build.log
if ! cmake --build "$dir" -j "$(nproc)" >"$log" 2>&1; then
  grep -E -A5 'error|FAILED' "$log" | head -n 60 >&2 || tail -n 40 "$log" >&2
  echo "build: the build failed; the whole output is in $log" >&2
  exit 1
fi
echo "build: ${dir#"$root"/}/ built ($(grep -c '^\[[0-9]*/[0-9]*\]' "$log") steps; output in ${log#"$root"/})"
