#!/usr/bin/env bash
# `cmake --install --strip` into a fresh prefix: the program and exactly its 42 pictures in
# libexec/korvel, a relative bin/korvel link, a stripped program, a valid desktop entry, AppStream
# metadata, icons, manual page and copyright; then the linked program, started on a private Xvfb,
# finds its pictures through the link (a missing splash picture would end the run at once).
# Usage: install_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/xvfb.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" || fail "cmake --install failed: $(cat "$work/install.log")"

libexec=$prefix/libexec/korvel
[ -x "$libexec/korvel" ] || fail "no program at $libexec/korvel"
pictures=$(find "$libexec" -type f -name '*.bmp' | wc -l)
others=$(find "$libexec" -mindepth 1 ! -name '*.bmp' ! -name korvel | wc -l)
[ "$pictures" -eq 42 ] && [ "$others" -eq 0 ] || fail "libexec/korvel holds $pictures pictures and $others other files"
[ "$(readlink "$prefix/bin/korvel")" = "../libexec/korvel/korvel" ] || fail "bin/korvel is not a relative link to the program"
if readelf -S "$libexec/korvel" | grep -qE '\.symtab|\.debug_'; then fail "the installed program is not stripped"; fi

for file in share/applications/korvel.desktop share/metainfo/io.github.korvel.korvel.metainfo.xml \
            share/icons/hicolor/256x256/apps/korvel.png share/icons/hicolor/48x48/apps/korvel.png \
            share/man/man6/korvel.6.gz share/doc/korvel/copyright; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
desktop-file-validate "$prefix/share/applications/korvel.desktop" || fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.korvel.korvel.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli refuses the metadata: $(cat "$work/appstream.log")"
for size in 256 48; do
  identify -format '%w x %h' "$prefix/share/icons/hicolor/${size}x${size}/apps/korvel.png" | grep -qx "$size x $size" ||
    fail "the ${size} px icon is not ${size} x ${size}"
done
zcat "$prefix/share/man/man6/korvel.6.gz" | groff -man -Tutf8 -ww -z 2>"$work/man.log"
[ ! -s "$work/man.log" ] || fail "groff warns about the manual page: $(cat "$work/man.log")"

[ "$("$prefix/bin/korvel" --version)" = "korvel $(sed -n 's/^korvel (\([^)]*\)).*/\1/p;q' "$(dirname "$0")/../../packaging/changelog")" ] ||
  fail "the linked program's --version is not the changelog's version"

start_xvfb 640x480
(cd / && exec "$prefix/bin/korvel") >"$work/out" 2>"$work/err" &
korvel_pid=$!
cleanup_pids=("$korvel_pid" "${cleanup_pids[@]}")
wait_for_window Korvel 20 >/dev/null || fail "the linked program showed no window: $(cat "$work/err")"
sleep 1  # the splash is drawn from the splash picture; a picture that is not found ends the run at once
kill -0 "$korvel_pid" 2>/dev/null || fail "the linked program ended during the splash: $(cat "$work/err")"
kill -TERM "$korvel_pid"
status=0
wait "$korvel_pid" || status=$?
[ "$status" -eq 0 ] || fail "the linked program ended with status $status: $(cat "$work/err")"
echo "PASS: $prefix/bin/korvel -> libexec/korvel with 42 pictures, stripped, entries valid, the splash shown"
