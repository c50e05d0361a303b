#!/usr/bin/env bash
# Headless replay speed, side by side: frames per second of korvel-replay over 20,000 frames without
# pictures and with a picture every 100 frames, as the median of RUNS runs with min and max.
# Usage: scripts/bench-replay.sh REFERENCE_BIN_DIR [CANDIDATE_BIN_DIR] [RUNS]
# (defaults: build/bin, 3; the reference is, say, the build/bin of a clone at an older commit). Runs alternate between the two builds, so that
# both see the same load on a shared machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: scripts/bench-replay.sh REFERENCE_BIN_DIR [CANDIDATE_BIN_DIR] [RUNS]" >&2; exit 2; }
ref=$1; new=${2:-$here/build/bin}; runs=${3:-3}
frames=20000
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
shots=$(seq -s, 100 100 $frames)

# Frames per second of one run (wall clock, start-up and picture loading included).
rate() {
  local bin=$1; shift
  rm -rf "$work/out"
  local t0 t1
  t0=$(date +%s.%N)
  "$bin/korvel-replay" --frames $frames "$@" > /dev/null
  t1=$(date +%s.%N)
  awk -v f=$frames -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f\n", f / (b - a) }'
}
summary() { sort -n | awk '{ v[NR] = $1 } END { printf "median %d (min %d, max %d)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

for mode in plain shots; do
  : > "$work/ref.$mode"; : > "$work/new.$mode"
  for ((i = 0; i < runs; ++i)); do
    for side in ref new; do
      bin=$ref; [ $side = new ] && bin=$new
      if [ $mode = plain ]; then
        rate "$bin" >> "$work/$side.$mode"
      else
        rate "$bin" --shot "$shots" --out "$work/out" >> "$work/$side.$mode"
      fi
    done
  done
  label="no pictures"; [ $mode = shots ] && label="a picture every 100 frames"
  echo "$frames frames, $label, frames/s: reference $(summary < "$work/ref.$mode"); candidate $(summary < "$work/new.$mode")"
done
