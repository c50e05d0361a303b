# The desktop harness for shell scripts (the shell tests and scripts/measure-*.sh source it): private
# X servers, window managers and weston, each stopped when the shell that started it exits or calls
# desktop_stop. The C++ tests have its counterpart in desktop_harness.h.
#
#   desktop_begin NAME        $work, a temporary directory removed at exit, and the exit trap; NAME
#                             begins the messages of desktop_fail
#   desktop_fail MESSAGE...   the message on standard error, then exit 1
#   desktop_track PID...      stops these processes with the others
#   desktop_stop              stops what this shell started (a subshell stops its own)
#   start_xvfb WxH [ARG...]   an Xvfb on a display number it picks itself: exports DISPLAY, sets
#                             XVFB_PID; fails the script when it does not come up
#   start_window_manager NAME openbox, xfwm4, fluxbox or twm on $DISPLAY, waited for until it
#                             manages the screen; sets WM_PID
#   start_weston DIR [ARG...] weston's X11 back-end on $DISPLAY, runtime directory DIR, waited for
#                             until its socket is there; exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY,
#                             sets WESTON_PID
#   wait_for_window TITLE S   prints the id of the first viewable window titled TITLE within S seconds

desktop_name=${desktop_name:-desktop}
desktop_pids=()

desktop_begin() {
  desktop_name=$1
  work=$(mktemp -d "${TMPDIR:-/tmp}/$desktop_name-XXXXXX")
  trap desktop_end EXIT
}

desktop_fail() {
  echo "$desktop_name: $*" >&2
  exit 1
}

desktop_track() { desktop_pids+=("$@"); }

# The last started first: the program before its window manager, that before its X server.
desktop_stop() {
  local i
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do kill "${desktop_pids[$i]}" 2> /dev/null || true; done
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do wait "${desktop_pids[$i]}" 2> /dev/null || true; done
  desktop_pids=()
}

desktop_end() {
  desktop_stop
  wait 2> /dev/null || true
  [[ -n ${work:-} ]] && rm -rf "$work"
}

start_xvfb() {
  local size=$1
  shift
  command -v Xvfb > /dev/null || desktop_fail "Xvfb is missing: install the Debian package xvfb (scripts/install-deps.sh)"
  local fd_file log
  fd_file=$(mktemp "$work/xvfb-display-XXXXXX")
  log=${fd_file/display/log}
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3> "$fd_file" 2> "$log" &
  XVFB_PID=$!
  desktop_track "$XVFB_PID"
  local _
  for _ in $(seq 100); do
    [[ -s $fd_file ]] && break
    kill -0 "$XVFB_PID" 2> /dev/null || desktop_fail "Xvfb did not start: $(cat "$log")"
    sleep 0.1
  done
  [[ -s $fd_file ]] || desktop_fail "Xvfb gave no display number within 10 s"
  DISPLAY=":$(tr -d '\n ' < "$fd_file")"
  export DISPLAY
}

# Whether a window manager has announced itself on the root window (EWMH's supporting check).
desktop_managed() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'
}

start_window_manager() {
  local name=$1
  command -v "$name" > /dev/null || desktop_fail "$name is not installed"
  case $name in
    openbox) openbox --config-file /dev/null > /dev/null 2>&1 & ;;
    # xfwm4 reads its settings through xfconf, which it reaches on a session bus of its own.
    xfwm4) env -u DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE=1 dbus-run-session -- xfwm4 --compositor=off > /dev/null 2>&1 & ;;
    *) "$name" > /dev/null 2>&1 & ;;
  esac
  WM_PID=$!
  desktop_track "$WM_PID"
  # twm announces nothing: it is given a moment.
  if [[ $name == twm ]] || ! command -v xprop > /dev/null; then
    sleep 1
    return
  fi
  local _
  for _ in $(seq 150); do
    desktop_managed && { sleep 0.3; return; }
    kill -0 "$WM_PID" 2> /dev/null || desktop_fail "$name ended before it managed the screen"
    sleep 0.1
  done
  desktop_fail "$name did not take the screen within 15 s"
}

start_weston() {
  local dir=$1
  shift
  command -v weston > /dev/null || desktop_fail "weston is not installed"
  mkdir -p -m 700 "$dir"
  XDG_RUNTIME_DIR=$dir weston --backend=x11-backend.so --socket=korvel-desktop --idle-time=0 "$@" > /dev/null 2>&1 &
  WESTON_PID=$!
  desktop_track "$WESTON_PID"
  local _
  for _ in $(seq 300); do
    [[ -S $dir/korvel-desktop ]] && break
    kill -0 "$WESTON_PID" 2> /dev/null || desktop_fail "weston ended before it took clients"
    sleep 0.05
  done
  [[ -S $dir/korvel-desktop ]] || desktop_fail "weston did not come up within 15 s"
  sleep 0.5  # its shell and outputs
  export XDG_RUNTIME_DIR=$dir WAYLAND_DISPLAY=korvel-desktop
}

wait_for_window() {
  local title=$1 seconds=$2 id _
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2> /dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
