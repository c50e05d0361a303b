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
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
# Each test runs once; only those that drive a real window system or browser are run again when they
# fail, and never in the sanitizer suite (scripts/run-ctest.sh says why, and lists what needed it).
retry=()
[ "${1:-}" = "--sanitize" ] && retry=(--no-retry)
"$root/scripts/run-ctest.sh" "$dir" "${retry[@]}"
