#!/usr/bin/env bash
# `cmake --install --strip` into a fresh prefix: the program and exactly its 42 pictures in
# libexec/korvel, a relative bin/korvel link, a stripped program, a valid desktop entry, AppStream
# metadata, icons, manual page and copyright; then the desktop entry's command and its "Play in a
# window" action, started on a private Xvfb, find the pictures through the link (a missing splash
# picture would end the run at once), full screen and in a window; the uninstall target removes
# what the install put there, the link too.
# Usage: install_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "$0")/../support/desktop.sh"
desktop_begin korvel-install-test
fail() { desktop_fail "$@"; }

prefix=$work/prefix
# cmake --install writes BUILD/install_manifest.txt: the list of a user's own install is kept for
# their uninstall, and put back on exit.
if [ -f "$build/install_manifest.txt" ]; then
  cp -p "$build/install_manifest.txt" "$work/manifest.saved"
  trap 'cp -p "$work/manifest.saved" "$build/install_manifest.txt"; desktop_end' EXIT
else
  trap 'rm -f "$build/install_manifest.txt"; desktop_end' EXIT
fi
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

# The desktop entry's command and its action, as a menu runs them: each Exec line with the prefix's
# bin/ on PATH, from /. The plain one fills the screen, "Play in a window" opens the window that
# --windowed gives (twice 640 x 480, which this screen has room for).
desktop=$prefix/share/applications/korvel.desktop
main_exec=$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")
action_exec=$(sed -n '/^\[Desktop Action windowed\]/,/^\[/s/^Exec=//p' "$desktop")
action_name=$(sed -n '/^\[Desktop Action windowed\]/,/^\[/s/^Name=//p' "$desktop")
grep -qx 'Actions=windowed;' "$desktop" || fail "the desktop entry lists no windowed action"
[ "$action_name" = "Play in a window" ] && [ "$action_exec" = "korvel --windowed" ] ||
  fail "the windowed action is \"$action_name\" running \"$action_exec\""
start_xvfb 1600x1200
for run in "$main_exec:1600x1200" "$action_exec:1280x960"; do
  command=${run%:*} wanted=${run##*:}
  (cd / && PATH=$prefix/bin:$PATH exec $command) >"$work/out" 2>"$work/err" &
  korvel_pid=$!
  desktop_track "$korvel_pid"
  window=$(wait_for_window Korvel 20) || fail "$command showed no window: $(cat "$work/err")"
  sleep 1  # the splash is drawn from the splash picture; a picture that is not found ends the run at once
  kill -0 "$korvel_pid" 2>/dev/null || fail "$command ended during the splash: $(cat "$work/err")"
  size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
  [ "$size" = "$wanted" ] || fail "$command shows a window of $size, not $wanted"
  kill -TERM "$korvel_pid"
  status=0
  wait "$korvel_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$command ended with status $status: $(cat "$work/err")"
  echo "$command: a $size window, the splash shown, status 0 on SIGTERM"
done

# The uninstall removes every file and link the install made, and the program's own directories.
cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 || fail "the uninstall failed: $(cat "$work/uninstall.log")"
left=$(find "$prefix" ! -type d -o -type d -name korvel)
[ -z "$left" ] || fail "the uninstall left: $left"
echo "the uninstall leaves no file, link or korvel directory in the prefix"
echo "PASS: $prefix/bin/korvel -> libexec/korvel with 42 pictures, stripped, entries valid, the splash shown, uninstalled"
