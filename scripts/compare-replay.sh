#!/usr/bin/env bash
# Runs two builds of korvel-replay with the same script and compares their traces byte for byte and
# their pictures pixel for pixel (two builds may compress the same pixels differently). Usage: scripts/compare-replay.sh REFERENCE_BIN_DIR CANDIDATE_BIN_DIR [FRAMES] [SCRIPT]
# (defaults: 24000 frames, tests/tools/replay/clicks.replay). Pictures: every 250th flip and a few around
# the first kick and each scripted click. Exit status 0 when everything is identical.
set -euo pipefail
ref=$1; new=$2; frames=${3:-24000}
here=$(cd "$(dirname "$0")/.." && pwd)
script=${4:-$here/tests/tools/replay/clicks.replay}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
shots=$(seq -s, 250 250 "$frames"),2201-2212
for f in $(awk '!/^#/ && NF {print $1}' "$script"); do
  [ "$f" -lt "$frames" ] && shots+=",$((f + 1))-$((f + 4))"
done
for side in ref new; do
  bin=$ref; [ $side = new ] && bin=$new
  mkdir -p "$work/$side"
  "$bin/korvel-replay" --frames "$frames" --script "$script" --trace "$work/$side/trace.csv" \
    --shot "$shots" --out "$work/$side/shots" > "$work/$side/stdout"
done
n=$(ls "$work/ref/shots" | wc -l)
cc -O2 -o "$work/png_pixels" "$here/scripts/png_pixels.c" -lpng
same=1
diff -q "$work/ref/trace.csv" "$work/new/trace.csv" || same=0
diff -q "$work/ref/stdout" "$work/new/stdout" || same=0
if [ "$(ls "$work/ref/shots")" != "$(ls "$work/new/shots")" ]; then
  echo "the two runs saved different pictures" >&2; same=0
elif [ "$n" -gt 0 ]; then
  (cd "$work/ref/shots" && "$work/png_pixels" *.png) > "$work/ref.pixels"
  (cd "$work/new/shots" && "$work/png_pixels" *.png) > "$work/new.pixels"
  cmp -s "$work/ref.pixels" "$work/new.pixels" || { echo "the pictures' pixels differ" >&2; same=0; }
fi
if [ $same = 1 ]; then
  echo "identical: trace of $frames rows, $n pictures, stdout: $(cat "$work/new/stdout")"
else
  echo "DIFFERENT" >&2; exit 1
fi
