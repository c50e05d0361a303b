#!/usr/bin/env bash
# The source tarball that scripts/release.sh makes is the whole project: it holds every file HEAD
# holds and nothing else, its sum is in SHA256SUMS, and unpacked outside any git clone the README's
# quick start works there without a display (scripts/run-demo.sh, then the command it gives, which
# writes into build/ alone); then it builds and passes its own headless tests (every label but
# those of a display, a browser, Wine, a package, root or the network), and its korvel answers the
# changelog's version.
# Usage: source_tarball_test.sh SOURCE_DIR   (KORVEL_JOBS=N: cores for the build, all by default)
set -euo pipefail
src=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! git -C "$src" rev-parse --verify -q HEAD >/dev/null 2>&1; then
  echo "SKIP: $src is no git checkout (a release tarball's own tree?): there is no HEAD to make a tarball of"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-release-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=${KORVEL_JOBS:-$(nproc)}
version=$(sed -n '1s/^korvel (\([^)]*\)).*/\1/p' "$src/packaging/changelog")

# HEAD's tarball, whatever the tree holds beside it.
"$src/scripts/release.sh" --only source --allow-dirty --out "$work/dist" "$version" >"$work/release.log" 2>&1 ||
  fail "scripts/release.sh --only source failed: $(cat "$work/release.log")"
tarball=$work/dist/korvel-$version.tar.gz
[ -f "$tarball" ] || fail "release.sh made no korvel-$version.tar.gz: $(ls "$work/dist")"
(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match dist/"
grep -q "^korvel ($version) " "$work/dist/korvel-$version-changelog.txt" || fail "the changelog entry is not $version's"

tar -tzf "$tarball" | sed -n "s|^korvel-$version/||p" | grep -v '/$' | grep . | sort >"$work/in-tarball"
git -C "$src" ls-tree -r --name-only HEAD | sort >"$work/in-head"
diff "$work/in-head" "$work/in-tarball" >"$work/diff" || fail "the tarball is not HEAD's files: $(head -n 20 "$work/diff")"
echo "the tarball holds HEAD's $(wc -l <"$work/in-head") files"

# Unpacked where git finds no repository above it.
mkdir "$work/x"
tar -C "$work/x" -xzf "$tarball"
tree=$work/x/korvel-$version
export GIT_CEILING_DIRECTORIES=$work
if git -C "$tree" rev-parse --git-dir >/dev/null 2>&1; then fail "git finds a repository above the unpacked tarball"; fi

# The README's quick start on a display-less machine: scripts/run-demo.sh builds the demo and says
# how to see it as pictures; that command, the README's, works at once and writes into build/ alone.
touch "$work/before"
status=0
(cd "$tree" && unset DISPLAY WAYLAND_DISPLAY && KORVEL_JOBS=$jobs nice -n 19 ./scripts/run-demo.sh) >"$work/run-demo.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "run-demo.sh without a display ended with status $status: $(tail -n 20 "$work/run-demo.out")"
command=$(sed -n 's/^pictures: //p' "$work/run-demo.out")
[ -n "$command" ] || fail "run-demo.sh without a display names no command: $(cat "$work/run-demo.out")"
grep -qF -- "$command" "$tree/README.md" || fail "the README does not give run-demo.sh's command: $command"
(cd "$tree" && $command) >"$work/pictures.out" 2>&1 || fail "$command failed: $(cat "$work/pictures.out")"
[ "$(find "$tree/build/shots" -name 'frame-*.png' | wc -l)" -eq 2 ] || fail "$command made no two pictures in build/shots"
outside=$(cd "$tree" && find . -path ./build -prune -o -newer "$work/before" ! -type d -print)
[ -z "$outside" ] || fail "the quick start wrote outside build/: $outside"
echo "without a display: run-demo.sh, then $command: two pictures in build/shots, nothing outside build/"

# The test script's configuration of the same tree (scripts/build.sh turns the tests on).
cmake -S "$tree" -B "$tree/build" -G Ninja -DKORVEL_BUILD_TESTS=ON >"$work/configure.log" 2>&1 ||
  fail "configuring the tarball failed: $(tail -n 30 "$work/configure.log")"
nice -n 19 cmake --build "$tree/build" -j "$jobs" >"$work/build.log" 2>&1 || fail "building the tarball failed: $(grep -E 'error|FAILED' "$work/build.log" | head -n 30)"
echo "the tarball builds: $(grep -c '^\[' "$work/build.log") build steps"
[ "$("$tree/build/bin/korvel" --version)" = "korvel $version" ] || fail "the tarball's korvel --version: $("$tree/build/bin/korvel" --version)"
(cd "$tree/build" && nice -n 19 ctest -j "$jobs" --output-on-failure -LE 'x11|wayland|browser|windows|package|root|network') \
  >"$work/ctest.log" 2>&1 || fail "the tarball's headless tests failed: $(grep -E 'tests passed|Failed|\*\*\*' "$work/ctest.log" | tail -n 30)"
grep -E 'tests passed' "$work/ctest.log"
echo "PASS: korvel-$version.tar.gz builds and passes its headless tests outside git"
