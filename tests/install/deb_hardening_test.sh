#!/usr/bin/env bash
# The Debian package as a packager checks it: scripts/build-deb.sh builds it, `lintian --pedantic -I`
# prints nothing about it, and hardening-check passes on the program it installs (PIE, stack
# protector, fortified functions, full RELRO, immediate binding, stack clash protection), which
# carries no .comment or .note section. Control-flow protection is not asked of it: Debian 12's own
# start files (Scrt1.o, crti.o, crtn.o of libc6-dev) carry no IBT/SHSTK property, so the linker
# marks no program of Debian 12 with it (/usr/bin/ls neither).
# The build and lintian run at the lowest priority, beside the suite's window-system tests.
# Usage: deb_hardening_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-deb-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in lintian hardening-check dpkg-deb readelf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done

nice -n 19 "$src/scripts/build-deb.sh" "$build/deb-test" >"$work/build-deb.log" 2>&1 ||
  fail "scripts/build-deb.sh failed: $(tail -n 20 "$work/build-deb.log")"
deb=$(sed -n 's/^build-deb: //p' "$work/build-deb.log")
[ -f "$deb" ] || fail "build-deb.sh named no package: $(tail -n 5 "$work/build-deb.log")"

# lintian's only line on standard error as root is its advice not to run as root.
status=0
nice -n 19 lintian --pedantic -I "$deb" >"$work/lintian.out" 2>"$work/lintian.err" || status=$?
grep -v '^running with root privileges is not recommended!$' "$work/lintian.err" >>"$work/lintian.out" || true
[ "$status" -eq 0 ] && [ ! -s "$work/lintian.out" ] ||
  fail "lintian --pedantic -I (status $status): $(cat "$work/lintian.out")"
echo "lintian --pedantic -I $(basename "$deb"): nothing to say"

dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/libexec/korvel/korvel
[ -x "$program" ] || fail "the package has no /usr/libexec/korvel/korvel"
[ "$(readlink "$work/root/usr/games/korvel")" = ../libexec/korvel/korvel ] || fail "/usr/games/korvel is not the link to the program"
status=0
hardening-check --nocfprotection "$program" >"$work/hardening.out" 2>&1 || status=$?
cat "$work/hardening.out"
[ "$status" -eq 0 ] || fail "hardening-check refuses the program (status $status)"
for feature in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
               "Read-only relocations" "Immediate binding" "Stack clash protection"; do
  grep -q "^ $feature: yes" "$work/hardening.out" || fail "hardening-check does not find \"$feature\""
done
if readelf -SW "$program" | grep -qE ' \.comment | \.note '; then fail "the program keeps a .comment or .note section"; fi
echo "PASS: $(basename "$deb") is hardened and lintian-clean"
