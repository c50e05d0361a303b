#!/usr/bin/env bash
# Installs the Debian packages that the demo needs, only those missing, by what they are needed for:
#
#   scripts/install-deps.sh [run] [build] [test] [fuzz]      (no argument: build and test)
#
#   run    what the built program needs at run time: SDL2, the fonts its texts are lettered with,
#          libdecor's plugin (window frames on Wayland compositors that want client decorations)
#   build  the compiler, CMake and the libraries' headers, and the fonts the picture generator
#          letters the sign and the splash with; includes run
#   test   GoogleTest, Google Benchmark, Xvfb and the X tools, Mesa's OpenGL, window managers
#          (openbox, xfwm4, fluxbox, twm), weston, sway and Xwayland for the desktop tests, the tools that
#          check what is installed and packaged (desktop-file-validate, appstreamcli, lintian,
#          hardening-check of devscripts, dpkg-buildflags of dpkg-dev, debootstrap), /usr/bin/time
#          (scripts/soak.sh), the font one text test needs, and emscripten, node-acorn, brotli, Node.js
#          and Chromium (the web page's build, its precompressed copies, and its tests), mingw-w64
#          with its zlib and Wine (the Windows build and its tests); includes build
#   fuzz   clang with its fuzzer runtime, for scripts/fuzz.sh
#
# In a terminal apt shows its own progress (its download line and dpkg's progress bar); otherwise
# (a log, CI) its output goes to build/install-deps.log, and what failed is shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

run=(libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libwayland-client0 libdecor-0-plugin-1-cairo
     fonts-arkpandora fonts-liberation fonts-dejavu-core fonts-bebas-neue)
build=(g++ cmake ninja-build pkg-config
       libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libcairo2-dev libpng-dev libfreetype-dev libwayland-dev libx11-dev libxext-dev libxrandr-dev)
test=(libgtest-dev libbenchmark-dev
      xvfb xdotool x11-utils imagemagick
      libgl1-mesa-dri libglx-mesa0 openbox xfwm4 dbus fluxbox twm weston sway xwayland
      desktop-file-utils appstream lintian devscripts dpkg-dev groff-base debootstrap fakeroot
      time fonts-noto-mono
      emscripten node-acorn brotli nodejs chromium
      g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 wine)
fuzz=(clang libclang-rt-14-dev)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build test)
packages=()
for group in "${groups[@]}"; do
  case $group in
    run) packages+=("${run[@]}") ;;
    build) packages+=("${run[@]}" "${build[@]}") ;;
    test) packages+=("${run[@]}" "${build[@]}" "${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    *) echo "install-deps: unknown group '$group' (run, build, test, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
# sudo clears the environment: the frontend is set on the command it runs. Others may be running apt
# on the same machine: apt waits for its lock rather than fail.
lock=(-o DPkg::Lock::Timeout=900)
install=(env DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" install -y --no-install-recommends)
if [ -t 1 ]; then
  echo "install-deps: installing ${#missing[@]} Debian packages (${groups[*]}): ${missing[*]}"
  $sudo apt-get "${lock[@]}" update && $sudo "${install[@]}" -o Dpkg::Progress-Fancy=1 "${missing[@]}" ||
    { echo "install-deps: apt-get failed (its lines are above)" >&2; exit 1; }
  exit 0
fi
mkdir -p "$root/build"
log="$root/build/install-deps.log"
echo "install-deps: installing ${#missing[@]} Debian packages (${groups[*]}), apt's output in ${log#"$root"/}: ${missing[*]}"
if ! { $sudo apt-get "${lock[@]}" update -q && $sudo "${install[@]}" -q "${missing[@]}"; } >"$log" 2>&1; then
  grep -E '^(E|W): ' "$log" >&2 || tail -n 20 "$log" >&2
  echo "install-deps: apt-get failed; the whole output is in $log" >&2
  exit 1
fi
