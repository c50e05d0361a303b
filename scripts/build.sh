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
cmake --build "$dir" -j "$(nproc)"
