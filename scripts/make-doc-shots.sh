#!/usr/bin/env bash
# Remakes docs/splash.png, docs/scene.png and docs/kick.gif with korvel-replay: a splash frame, a
# scene frame just after a click on the hotspot with the layer badge showing, and an animation of
# the babe's first kick (every second flip, so 30 pictures a second; ImageMagick joins them). The run
# is deterministic, so the pictures only change when the program's drawing does.
# Usage: scripts/make-doc-shots.sh [BUILD_DIR]   (default: build/, configured and built when needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target korvel-replay

splash_frame=100   # the splash screen, well inside its 2000 frames
click_frame=2100   # a click on the hotspot after the flip of this frame ...
scene_frame=2157   # ... and a lit badge frame 57 flips later: the ball, now in front of all, over
                   # the sign and the babe, and "Korvel = 0" in the corner

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s click\n' "$click_frame" >"$work/script.txt"
"$build/bin/korvel-replay" --frames "$scene_frame" --script "$work/script.txt" \
  --shot "$splash_frame,$scene_frame" --out "$work"
mkdir -p "$root/docs"
cp "$work/$(printf 'frame-%06d.png' "$splash_frame")" "$root/docs/splash.png"
cp "$work/$(printf 'frame-%06d.png' "$scene_frame")" "$root/docs/scene.png"
echo "make-doc-shots: wrote docs/splash.png (frame $splash_frame) and docs/scene.png (frame $scene_frame)"

# The kick: with the default seed the babe's first kick holds its poses from flip 2206 to 2270;
# the animation starts a little before and ends once the ball bounces behind the rocks.
kick_first=2190
kick_last=2350
command -v convert >/dev/null || { echo "make-doc-shots: convert is missing: install the Debian package imagemagick" >&2; exit 1; }
mkdir -p "$work/kick"
"$build/bin/korvel-replay" --frames "$kick_last" --shot "$kick_first-$kick_last" --out "$work/kick" >/dev/null
frames=()
for ((f = kick_first; f <= kick_last; f += 2)); do frames+=("$work/kick/$(printf 'frame-%06d.png' "$f")"); done
convert -delay 3 -loop 0 "${frames[@]}" -layers Optimize "$root/docs/kick.gif"
echo "make-doc-shots: wrote docs/kick.gif (flips $kick_first to $kick_last)"
