# shellcheck shell=bash
# Sourced by scripts/build-windows.sh and scripts/build-web.sh: the options both take, and the native
# build whose pictures and text pack they use.
#
#   build_options NAME OUT "$@"   reads [--native DIR] [--skip-native] [--out DIR] into $native
#                                 (default build/), $skip_native (0 or 1) and $out (default OUT);
#                                 anything else ends with status 2, the message begun with NAME
#   build_native TARGET...        unless --skip-native: configures the native build if it has never
#                                 been, then builds TARGETs there

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# shellcheck disable=SC2034  # $native, $skip_native and $out are the calling script's
build_options() {
  local name=$1
  native="$root/build"
  skip_native=0
  out=$2
  shift 2
  while [ $# -gt 0 ]; do
    case "$1" in
      --native | --out)
        [ $# -ge 2 ] || { echo "$name: $1 needs a directory" >&2; exit 2; }
        if [ "$1" = --native ]; then native=$2; else out=$2; fi
        shift 2 ;;
      --skip-native) skip_native=1; shift ;;
      *) echo "$name: unknown argument $1" >&2; exit 2 ;;
    esac
  done
}

build_native() {
  [ "$skip_native" -eq 0 ] || return 0
  if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native" -G Ninja >/dev/null
  fi
  cmake --build "$native" -j "$(nproc)" --target "$@" >/dev/null
}
