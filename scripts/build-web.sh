#!/usr/bin/env bash
# Builds the browser page into build-web/page/: the system and the web back-end compiled with emcc,
# with the 42 pictures and the packed text lines that the native build makes; then, beside each file
# the page downloads, its precompressed copies for the server to send: FILE.gz (gzip -9) and, where
# Debian's `brotli` is installed, FILE.br (brotli -q 11).
#   scripts/build-web.sh [--native DIR] [--skip-native] [--out DIR]
# DIR defaults: the native build in build/ (configured and built here if needed), the page's build in
# build-web/; --skip-native takes the native build as it is (the tests, which run after it is built).
# Needs Debian's emscripten and node-acorn (scripts/install-deps.sh installs them).
set -euo pipefail
# shellcheck source=scripts/build-kit.sh
source "$(dirname "$0")/build-kit.sh"
build_options build-web.sh "$root/build-web" "$@"
command -v emcmake >/dev/null || { echo "build-web.sh: emcmake not found (apt-get install emscripten)" >&2; exit 1; }
# emscripten's JavaScript optimiser needs acorn, which Debian keeps here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The pictures and the text pack come from the native build, made by the current renderer.
build_native korvel_pictures korvel_text_pack

assets="$out/assets"
mkdir -p "$assets"
pictures=()
for i in $(seq 0 14); do pictures+=("ball$i.bmp"); done
for i in $(seq 0 22); do pictures+=("babe$i.bmp"); done
pictures+=(sign.bmp rocks.bmp background.bmp splash.bmp)
for f in "${pictures[@]}" korvel-text.pack; do
  [ -f "$native/bin/$f" ] || { echo "build-web.sh: $native/bin/$f is missing" >&2; exit 1; }
  # Copied only when changed, so that an unchanged picture does not relink the page.
  cmp -s "$native/bin/$f" "$assets/$f" || cp "$native/bin/$f" "$assets/$f"
done

# Configured every time (quick when nothing changed): a build directory from before keeps no old
# build type. Sized for download: MinSizeRel, linked whole (the top CMakeLists.txt's web options).
emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DKORVEL_WEB_ONLY=ON \
  -DKORVEL_WEB_ASSETS_DIR="$assets" >/dev/null
cmake --build "$out" -j "$(nproc)"
page="$out/page"
files=(index.html korvel_page.js korvel_page.css korvel.js korvel.wasm korvel.data)
for f in "${files[@]}"; do
  [ -f "$page/$f" ] || { echo "build-web.sh: $page/$f was not built" >&2; exit 1; }
done

# The precompressed copies, remade only when their file changed. A server sends a copy only when it
# is at least as new as its file (scripts/serve-web.sh checks), so a stale one is removed here.
have_brotli=0
command -v brotli >/dev/null && have_brotli=1
for f in "${files[@]}"; do
  src="$page/$f"
  if [ ! -f "$src.gz" ] || [ "$src" -nt "$src.gz" ]; then
    gzip -9 -n -c "$src" >"$src.gz.tmp" && touch -r "$src" "$src.gz.tmp" && mv -f "$src.gz.tmp" "$src.gz"
  fi
  if [ "$have_brotli" -eq 1 ]; then
    if [ ! -f "$src.br" ] || [ "$src" -nt "$src.br" ]; then
      brotli -q 11 -w 24 -f -c "$src" >"$src.br.tmp" && touch -r "$src" "$src.br.tmp" && mv -f "$src.br.tmp" "$src.br"
    fi
  else
    rm -f "$src.br"
  fi
done
[ "$have_brotli" -eq 1 ] || echo "build-web.sh: no brotli here (apt-get install brotli): gzip copies only" >&2
echo "build-web.sh: the page is in $page (scripts/serve-web.sh serves it)"
