#!/usr/bin/env bash
# Builds the BMP fuzzer with clang (the CMake option KORVEL_FUZZ) and runs it for SECONDS on
# WORKERS processes; then merges what it found into the minimised corpus fuzz/corpus/ and keeps
# every crash, leak, timeout or over-sized allocation it hit in fuzz/crashes/. With --replay it
# builds the fuzzer and runs it once over fuzz/corpus/ and fuzz/crashes/ only (the test suite does).
#
#   scripts/fuzz.sh SECONDS [WORKERS]      (WORKERS: default all cores but 3)
#   scripts/fuzz.sh --replay               (exit 77 where clang is missing)
#   KORVEL_FUZZ_BUILD=dir                  where to build and keep the working corpus (build-fuzz/)
set -euo pipefail

replay=false
if [[ ${1:-} == --replay && $# -eq 1 ]]; then
  replay=true
  seconds=0
elif [[ $# -ge 1 && $# -le 2 && $1 =~ ^[0-9]+$ && ${2:-1} =~ ^[0-9]+$ ]]; then
  seconds=$1
else
  echo "usage: $0 SECONDS [WORKERS] | --replay" >&2
  exit 2
fi
cores=$(nproc)
workers=${2:-$(( cores > 4 ? cores - 3 : 1 ))}
$replay && workers=4  # a test among others: build on a few cores
root=$(cd "$(dirname "$0")/.." && pwd)
out=${KORVEL_FUZZ_BUILD:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}

# A single allocation above this is a finding: the largest picture the caps allow is
# 16 Mpixel x 4 bytes = 64 MiB, so only a size taken from an unchecked header can pass it.
malloc_limit_mb=80

if ! command -v "$cxx" >/dev/null; then
  echo "$0: $cxx not found: the fuzzer needs clang with libFuzzer (Debian packages clang and libclang-rt-14-dev)" >&2
  $replay && exit 77
  exit 1
fi
cc=${CC_FUZZ:-${cxx/clang++/clang}}

mkdir -p "$out/corpus" "$out/seeds" "$out/artifacts" "$root/fuzz/corpus" "$root/fuzz/crashes"

# The fuzzer is the CMake target bmp_fuzzer (option KORVEL_FUZZ), over the pure BMP and blit
# libraries; nothing else of the project is built in this tree.
echo "building $out/bin/bmp_fuzzer with $cxx"
cmake -S "$root" -B "$out" -G Ninja -DKORVEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF \
  >"$out/configure.log" || { cat "$out/configure.log" >&2; exit 1; }
cmake --build "$out" --target bmp_fuzzer -j "$workers"
fuzzer=$out/bin/bmp_fuzzer
cd "$root"

if $replay; then
  # Each kept input once, as the fuzzer runs it: sanitizers, allocation limit and every check.
  mapfile -t inputs < <(find fuzz/corpus fuzz/crashes -type f ! -name '.*' | sort)
  echo "replaying ${#inputs[@]} inputs of fuzz/corpus and fuzz/crashes"
  "$fuzzer" -malloc_limit_mb=$malloc_limit_mb -rss_limit_mb=2560 -timeout=10 "${inputs[@]}" >"$out/replay.log" 2>&1 ||
    { tail -40 "$out/replay.log" >&2; exit 1; }
  echo "every input ran clean"
  exit 0
fi

# Seeds: both test suites, the generated pictures of any build tree, and the kept corpus.
find "$root/tests/data" -name '*.bmp' -exec cp -f {} "$out/seeds/" \;
# The program's own pictures are large and all alike: their first 64 KiB (headers and rows) do.
for picture in "$root"/build*/bin/*.bmp; do
  [[ -f $picture ]] && head -c 65536 "$picture" > "$out/seeds/art-$(basename "$picture")"
done

run_flags=(-dict="$root/fuzz/bmp.dict" -malloc_limit_mb=$malloc_limit_mb -rss_limit_mb=2560
           -timeout=10 -max_len=65536)
echo "fuzzing for $seconds s on $workers workers"
"$fuzzer" "${run_flags[@]}" -fork="$workers" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
  -max_total_time="$seconds" -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
  "$out/corpus" "$root/fuzz/corpus" "$out/seeds" 2>&1 | tee "$out/fuzz.log" | grep -E '#[0-9]+: cov|INFO: fuzzed|crash|ERROR|oom|timeout' || true

# Keep every finding, named by its kind and hash as libFuzzer names them.
shopt -s nullglob
found=0
for artifact in "$out"/artifacts/*; do
  cp -f "$artifact" "$root/fuzz/crashes/"
  found=$((found + 1))
done
echo "findings kept in fuzz/crashes: $found new this run"

# Merge into a fresh minimal corpus: the smallest inputs that keep every feature seen.
rm -rf "$out/merged" && mkdir -p "$out/merged"
"$fuzzer" "${run_flags[@]}" -merge=1 "$out/merged" "$root/fuzz/corpus" "$out/corpus" "$out/seeds" \
  2>&1 | grep -E 'MERGE-OUTER: [0-9]+ new files' || true
rm -rf "$root/fuzz/corpus" && mv "$out/merged" "$root/fuzz/corpus"
echo "fuzz/corpus: $(ls "$root/fuzz/corpus" | wc -l) files, $(du -sh "$root/fuzz/corpus" | cut -f1)"
