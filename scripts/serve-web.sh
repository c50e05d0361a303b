#!/usr/bin/env bash
# Serves the browser page (build-web/page, made by scripts/build-web.sh) on this machine only.
#   scripts/serve-web.sh [PORT] [DIR]      then open http://127.0.0.1:PORT/
# Deterministic mode, as korvel-replay runs: http://127.0.0.1:PORT/?deterministic=1&seed=1&tick=1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
dir=${2:-$root/build-web/page}
[ -f "$dir/korvel.wasm" ] || { echo "serve-web.sh: no page in $dir (run scripts/build-web.sh)" >&2; exit 1; }
echo "serve-web.sh: http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
