#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 into build-windows/: korvel.exe and
# korvel-replay.exe, static and stripped, beside the 42 pictures and the packed text lines that the
# native build makes, and the zip to hand out, build-windows/korvel-VERSION-windows-x64.zip.
#   scripts/build-windows.sh [--native DIR] [--skip-native] [--out DIR]
# DIR defaults: the native build in build/ (configured and built here if needed), the Windows build
# in build-windows/; --skip-native takes the native build as it is (the tests, which run after it is
# built). Needs Debian's g++-mingw-w64-x86-64-posix and libz-mingw-w64-dev (scripts/install-deps.sh).
set -euo pipefail
# shellcheck source=scripts/build-kit.sh
source "$(dirname "$0")/build-kit.sh"
build_options build-windows.sh "$root/build-windows" "$@"
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  { echo "build-windows.sh: x86_64-w64-mingw32-g++-posix not found (apt-get install g++-mingw-w64-x86-64-posix)" >&2; exit 1; }

# The pictures, the icon and the text pack come from the native build.
build_native korvel_pictures korvel_icons korvel_text_pack

if [ ! -f "$out/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$out" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKORVEL_WINDOWS_ASSETS_DIR="$native/bin" \
    -DKORVEL_WINDOWS_ICON_DIR="$native/generated/icons" >/dev/null
fi
cmake --build "$out" -j "$(nproc)"
# The zip of this version: one of an older version may still lie beside it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
zip="$out/korvel-$version-windows-x64.zip"
[ -f "$zip" ] || { echo "build-windows.sh: $zip was not built" >&2; exit 1; }
echo "build-windows.sh: $out/bin/korvel.exe, $out/bin/korvel-replay.exe and ${zip#"$root"/} ($(stat -c %s "$zip") bytes)"
