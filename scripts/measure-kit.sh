# Sourced by scripts/measure-*.sh: what every measurement of the real program sets up, beside the
# desktop harness (tests/support/desktop.sh: Xvfb, window managers, weston, stopped at exit).
#
#   kit_begin NAME            $root, $work (removed at exit) and the exit trap; NAME begins messages
#   kit_need TOOL...          ends with status 2 naming the first command or executable missing
#   kit_flip_probe            builds scripts/flip_probe.c into $work/flip_probe.so
#   kit_flip_env PROGRAM LOG  prints the environment (one VAR=value a line) under which PROGRAM
#                             logs its flips to LOG: KORVEL_FLIP_LOG where it writes that log
#                             itself, else the flip probe preloaded (an older build)
#   cpu_ticks PID             user + system time of a process, in clock ticks
#   median_min_max            the median of the numbers on standard input, then "(min-max)"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tests/support/desktop.sh"

kit_begin() { desktop_begin "$1"; }

kit_need() {
  local tool
  for tool in "$@"; do
    if [[ $tool == */* ]]; then
      [[ -x $tool ]] || { echo "$desktop_name: $tool is missing; build first (scripts/build.sh)" >&2; exit 2; }
    else
      command -v "$tool" > /dev/null || { echo "$desktop_name: $tool is not installed" >&2; exit 2; }
    fi
  done
}

kit_flip_probe() { cc -O2 -shared -fPIC -o "$work/flip_probe.so" "$root/scripts/flip_probe.c" -ldl; }

kit_flip_env() {
  local program=$1 log=$2
  if grep -q KORVEL_FLIP_LOG "$program"; then
    echo "KORVEL_FLIP_LOG=$log"
  else
    echo "KORVEL_PROBE_LOG=$log"
    echo "LD_PRELOAD=$work/flip_probe.so"
  fi
}

cpu_ticks() {
  local stat rest fields
  stat=$(< "/proc/$1/stat") || { echo 0; return; }
  rest=${stat##*) }  # the fields from the third on; the name in brackets may hold blanks
  read -r -a fields <<< "$rest"
  echo $((fields[11] + fields[12]))
}

median_min_max() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "?"; exit } m = v[int((NR + 1) / 2)];
    if (NR == 1) print m; else printf "%s (%s-%s)\n", m, v[1], v[NR] }'
}
