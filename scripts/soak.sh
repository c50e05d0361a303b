#!/usr/bin/env bash
# The soak run: a million frames (about 4.6 hours of display time) headless with random input,
# every invariant checked after every frame, memory at the start and the end. Usage: soak.sh [FRAMES] [SEED]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ -x /usr/bin/time ] || { echo "soak: /usr/bin/time is missing: install the Debian package time (scripts/install-deps.sh test)" >&2; exit 1; }
"$root/scripts/build.sh"
/usr/bin/time -v "$root/build/bin/korvel-soak" --frames "${1:-1000000}" --seed "${2:-1}" 2> >(grep -E 'korvel-soak|Maximum resident|Elapsed|User time' >&2)
