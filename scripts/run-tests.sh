#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless; the X tests start their own Xvfb).
# With --sanitize: the same suite built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
dir="$root/build"
[ "${1:-}" = "--sanitize" ] && dir="$root/build-sanitize"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The tests that drive a real X server, window manager or compositor with synthetic input can lose
# a click to the compositor's timing; a test that fails is run again, up to three times in all, so a
# fault that repeats still fails the run.
cd "$dir" && ctest --output-on-failure -j "$(nproc)" --repeat until-pass:3
