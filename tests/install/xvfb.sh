# Sourced by the install tests: a private Xvfb on a display number it picks itself, stopped on exit.
# start_xvfb WIDTHxHEIGHT [EXTRA XVFB ARGUMENTS...]: sets DISPLAY and XVFB_PID, or fails the test.

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-install-test-XXXXXX")
cleanup_pids=()
cleanup() {
  for pid in "${cleanup_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${cleanup_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start_xvfb() {
  local size=$1
  shift
  command -v Xvfb >/dev/null || fail "Xvfb is missing: install the Debian package xvfb (scripts/install-deps.sh)"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  XVFB_PID=$!
  cleanup_pids+=("$XVFB_PID")
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display number within 10 s"
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
}

# wait_for_window TITLE SECONDS: prints the id of the first window titled TITLE once it is viewable.
wait_for_window() {
  local title=$1 seconds=$2 id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
