#!/usr/bin/env bash
# Runs the real program under address-space limits (ulimit -v) on a private Xvfb and tells how each
# run ended: "ran" (still running past the splash and the scene's loading, then ended by SIGTERM with
# status 0 and no output), "one line" (status 1 and exactly one line), or anything else, with its
# status and line count. Six runs at each limit by default, the limits side by side.
#   scripts/measure-memory-limits.sh [RUNS] [BUILD_DIR]     (default: 6 runs of build/)
set -euo pipefail
source "$(dirname "$0")/measure-kit.sh"
kit_begin measure-memory-limits

runs=${1:-6}
build=${2:-$root/build}
limits=(50000 60000 70000 80000)
kit_need "$build/bin/korvel" Xvfb

start_xvfb 1280x1024

declare -A tally
for run in $(seq "$runs"); do
  pids=()
  for kb in "${limits[@]}"; do
    (ulimit -v "$kb"; exec "$build/bin/korvel") > /dev/null 2> "$work/$kb.err" &
    pids+=($!)
  done
  sleep 37  # the splash, then the scene's pictures
  for i in "${!limits[@]}"; do
    kb=${limits[$i]}
    kill -TERM "${pids[$i]}" 2> /dev/null || true
    status=0
    wait "${pids[$i]}" || status=$?
    lines=$(grep -c . "$work/$kb.err" || true)
    if [[ $status -eq 0 && $lines -eq 0 ]]; then
      outcome="ran"
    elif [[ $status -eq 1 && $lines -eq 1 ]]; then
      outcome="one line"
    else
      outcome="status $status with $lines lines"
    fi
    echo "ulimit -v $kb run $run: $outcome$([[ $lines -ge 1 ]] && echo ": $(head -c 120 "$work/$kb.err" | head -1)")"
    tally["$kb: $outcome"]=$(( ${tally["$kb: $outcome"]:-0} + 1 ))
  done
done
echo "summary:"
for key in "${!tally[@]}"; do echo "  ulimit -v $key: ${tally[$key]} of $runs"; done | sort
