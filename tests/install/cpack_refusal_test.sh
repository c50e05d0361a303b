#!/usr/bin/env bash
# `cpack -G DEB` in an ordinary build tree (its own flags, the command in bin/) makes no package:
# it stops at once, before installing anything, pointing at scripts/build-deb.sh.
# Usage: cpack_refusal_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-cpack-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/log" 2>&1 || status=$?
cat "$work/log"
[ "$status" -ne 0 ] || { echo "FAIL: cpack -G DEB succeeded in an ordinary tree" >&2; exit 1; }
grep -q "make it with scripts/build-deb.sh$" "$work/log" || { echo "FAIL: cpack's refusal names no scripts/build-deb.sh" >&2; exit 1; }
if find "$work/out" -name '*.deb' 2>/dev/null | grep -q .; then echo "FAIL: cpack left a package" >&2; exit 1; fi
echo "PASS: cpack -G DEB refuses the ordinary tree"
