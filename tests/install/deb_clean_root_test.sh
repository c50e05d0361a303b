#!/usr/bin/env bash
# The Debian package as a user gets it: scripts/build-deb.sh builds it, lintian finds no error in it,
# and apt installs it, with what its Depends bring, into a clean minimal Debian 12 root (debootstrap,
# kept as a tarball in the build tree since it takes a while; every run unpacks a fresh copy). There
# the installed files are checked against the package's checksums, `korvel --version` answers, and
# the installed program, started on an Xvfb of this machine, shows the splash screen pixel for pixel
# as korvel-replay draws it from the build tree: so the clean root has every library, the link finds
# the pictures, and fontconfig finds the very faces the texts need there. SIGTERM then ends the
# run with status 0. (The scene after the 33 s splash is left to the other tests; this one shows
# that the package is whole.) It needs root and the network (labels `root`, `network`) and skips,
# saying which is missing, without them; the first run makes the clean root, about three minutes.
# The package's build, lintian, debootstrap and apt run at the lowest priority, beside the suite's
# window-system tests; the installed program runs at the normal one.
# Usage: deb_clean_root_test.sh SOURCE_DIR BUILD_DIR KORVEL_REPLAY
set -euo pipefail
src=$1 build=$2 replay=$3
source "$(dirname "$0")/../support/desktop.sh"
desktop_begin korvel-install-test
fail() { desktop_fail "$@"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing into a clean root (debootstrap, chroot) needs root"
  exit 77
fi
for tool in debootstrap lintian unshare compare import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh test installs it)"
done
# The clean root's /proc is mounted in a private mount namespace, which a machine whose own root is
# no mount point (this suite run inside a chroot) cannot make.
if ! unshare --mount true 2>"$work/unshare.err"; then
  echo "SKIP: no private mount namespace here for the clean root's /proc: $(cat "$work/unshare.err")"
  exit 77
fi

# The package, built as the script builds it.
nice -n 19 "$src/scripts/build-deb.sh" "$build/deb-test" >"$work/build-deb.log" 2>&1 ||
  fail "scripts/build-deb.sh failed: $(tail -n 20 "$work/build-deb.log")"
deb=$(sed -n 's/^build-deb: //p' "$work/build-deb.log")
[ -f "$deb" ] || fail "build-deb.sh named no package: $(tail -n 5 "$work/build-deb.log")"
nice -n 19 lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors: $(cat "$work/lintian.log")"
grep '^[EW]:' "$work/lintian.log" || true

# A clean Debian 12 root: made once, then a fresh copy for every run.
cache=$build/debian12-minbase.tar
archives=$build/debian12-apt-archives
# Lines that say the Debian archive could not be reached, in debootstrap's and apt's words: without
# the network the test cannot run, which is a reason to skip it, not a fault of the package.
unreachable='Temporary failure resolving|Could not resolve|Could not connect|Failed to fetch|Network is unreachable|Connection (refused|timed out)|Failed getting release file|Cannot initiate the connection'
if [ ! -f "$cache" ]; then
  echo "making the clean root with debootstrap (once, about two to three minutes; kept in $cache)"
  if ! nice -n 19 debootstrap --variant=minbase bookworm "$work/seed" >"$work/debootstrap.log" 2>&1; then
    if grep -qE "$unreachable" "$work/debootstrap.log"; then
      echo "SKIP: the Debian archive cannot be reached (network): $(grep -E "$unreachable" "$work/debootstrap.log" | head -n 1)"
      exit 77
    fi
    fail "debootstrap failed: $(tail -n 20 "$work/debootstrap.log")"
  fi
  tar -C "$work/seed" -cf "$cache.part" . && mv "$cache.part" "$cache"
  rm -rf "$work/seed"
fi
root=$work/root
mkdir -p "$root" "$archives"
tar -C "$root" -xf "$cache"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/korvel.deb"
find "$archives" -name '*.deb' -exec cp -t "$root/var/cache/apt/archives/" {} +

# Runs a command in the clean root with /proc mounted (the program finds itself through
# /proc/self/exe) and an environment of its own; the mount goes with the private mount namespace.
in_root() {
  exec_in_root "$@" &
  wait $!
}
# The same in place of the calling (sub)shell, so that a job started with it is the program itself.
exec_in_root() {
  exec unshare --mount -- sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$root" \
    env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/games HOME=/root LANG=C.UTF-8 ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}

status=0
in_root nice -n 19 apt-get update -q >"$work/apt.log" 2>&1 || status=$?
# apt-get update reports an archive it cannot reach as a warning, and goes on with no lists.
if grep -qE "$unreachable" "$work/apt.log"; then
  echo "SKIP: the Debian archive cannot be reached from the clean root (network): $(grep -E "$unreachable" "$work/apt.log" | head -n 1)"
  exit 77
fi
[ "$status" -eq 0 ] || fail "apt-get update failed in the clean root: $(tail -n 20 "$work/apt.log")"
in_root nice -n 19 sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /tmp/korvel.deb' \
  >>"$work/apt.log" 2>&1 || fail "apt-get could not install the package: $(grep -E '^(E|W):' "$work/apt.log" || tail -n 20 "$work/apt.log")"
cp -n "$root"/var/cache/apt/archives/*.deb "$archives/" 2>/dev/null || true
echo "installed into the clean root: $(grep -c '^Unpacking' "$work/apt.log") packages"

verify=$(in_root dpkg --verify korvel) || fail "dpkg --verify korvel failed: $verify"
[ -z "$verify" ] || fail "installed files differ from the package: $verify"
[ "$(in_root korvel --version)" = "korvel $(sed -n 's/^korvel (\([^)]*\)).*/\1/p;q' "$src/packaging/changelog")" ] ||
  fail "korvel --version in the clean root: $(in_root korvel --version 2>&1)"
status=0
in_root korvel --nonsense 2>"$work/nonsense.err" || status=$?
[ "$status" -eq 2 ] && [ "$(wc -l <"$work/nonsense.err")" -eq 1 ] || fail "korvel --nonsense: status $status, $(cat "$work/nonsense.err")"
[ "$(find "$root/usr/libexec/korvel" -name '*.bmp' | wc -l)" -eq 42 ] || fail "the package does not hold the 42 pictures"
echo "korvel --version and --nonsense answer in the clean root; dpkg --verify finds every file intact"

# The splash as the build draws it, and as the installed program shows it.
"$replay" --frames 100 --shot 100 --out "$work" >/dev/null
start_xvfb 640x480
exec_in_root korvel >"$work/korvel.out" 2>"$work/korvel.err" &
korvel_pid=$!
desktop_track "$korvel_pid"
window=$(wait_for_window Korvel 30) || fail "the installed program showed no window: $(cat "$work/korvel.err")"
differing=unknown
for _ in $(seq 20); do
  sleep 0.5
  import -window root "$work/shown.png"
  differing=$(compare -metric AE "$work/shown.png" "$work/frame-000100.png" null: 2>&1 || true)
  [ "$differing" = 0 ] && break
done
[ "$differing" = 0 ] || fail "the installed program's splash differs from the build's in $differing pixels ($(cat "$work/korvel.err"))"
echo "the installed program shows the splash exactly as the build draws it"

kill -TERM "$korvel_pid"  # as a desktop session that ends asks it to
status=0
wait "$korvel_pid" || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status: $(cat "$work/korvel.err")"
echo "PASS: $(basename "$deb") installs into a clean Debian 12 root and runs there"
