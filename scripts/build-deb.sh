#!/usr/bin/env bash
# Builds the Debian package of the demo with CPack: build-deb/korvel_VERSION_ARCH.deb (built with
# Debian's hardening flags from dpkg-buildflags, stripped, the command in /usr/games, Depends from
# the libraries the program links and the font packages it letters with).
# Usage: scripts/build-deb.sh [BUILD_DIR]   (default: build-deb/; the demo only, no tests;
#        KORVEL_JOBS=N builds on N cores instead of all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-deb"}
# KORVEL_DEB_PACKAGE: Debian's build flags, and the korvel command linked in /usr/games, where
# Debian policy puts games.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF \
  -DKORVEL_BUILD_BENCH=OFF -DKORVEL_DEB_PACKAGE=ON >/dev/null
cmake --build "$build" -j "${KORVEL_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/korvel_*.deb | head -1)
echo "build-deb: $deb"
