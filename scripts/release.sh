#!/usr/bin/env bash
# Makes a release: every artefact built from the source tarball itself, outside the clone, into dist/:
#
#   korvel-VERSION.tar.gz                 the source (git archive of HEAD)
#   korvel_VERSION_ARCH.deb               the Debian package (scripts/build-deb.sh)
#   korvel-VERSION-web.tar.gz             the browser page with its compressed copies (scripts/build-web.sh)
#   korvel-VERSION-windows-x64.zip        the Windows programs (scripts/build-windows.sh)
#   korvel-VERSION-changelog.txt          the changelog's entry for VERSION
#   SHA256SUMS                            the SHA-256 sum of each of them
#
#   scripts/release.sh [--out DIR] [--only source] [--allow-dirty] VERSION
#
# VERSION must be the newest entry of packaging/changelog, the version's one home. The tree must be
# clean (no change or new file that git would show): the tarball holds what HEAD holds, and
# --allow-dirty takes HEAD as it is. --only source makes the tarball, the changelog entry and their
# sums alone. A page or Windows build that this tree cannot make (no script yet, no emscripten or
# mingw-w64) is left out with a line saying what is missing; a build that fails stops the release.
# KORVEL_JOBS=N builds on N cores instead of all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

die() {
  echo "release: $*" >&2
  exit 1
}

out=$root/dist
only=all
allow_dirty=0
version=
while [ $# -gt 0 ]; do
  case $1 in
    --out) [ $# -ge 2 ] || die "--out needs a directory"; out=$2; shift 2 ;;
    --only) [ "${2:-}" = source ] || die "--only takes 'source'"; only=source; shift 2 ;;
    --allow-dirty) allow_dirty=1; shift ;;
    -*) echo "release: unknown option $1 (scripts/release.sh [--out DIR] [--only source] [--allow-dirty] VERSION)" >&2; exit 2 ;;
    *) [ -z "$version" ] || { echo "release: one VERSION only" >&2; exit 2; }; version=$1; shift ;;
  esac
done
[ -n "$version" ] || { echo "usage: scripts/release.sh [--out DIR] [--only source] [--allow-dirty] VERSION" >&2; exit 2; }

newest=$(sed -n '1s/^korvel (\([^)]*\)).*/\1/p' "$root/packaging/changelog")
[ "$version" = "$newest" ] ||
  die "$version is not the newest entry of packaging/changelog ($newest): add its entry there first, and commit it"
git -C "$root" rev-parse --verify -q HEAD >/dev/null || die "$root is no git checkout: the tarball is made with git archive"
if [ "$allow_dirty" -eq 0 ] && [ -n "$(git -C "$root" status --porcelain)" ]; then
  die "the tree has changes or files that HEAD does not hold (git status); commit them, or --allow-dirty for HEAD alone"
fi
# dist/ is made anew; a directory of something else is never emptied.
if [ -e "$out" ] && [ -n "$(ls -A "$out")" ] && [ ! -f "$out/SHA256SUMS" ]; then
  die "$out exists and holds no earlier release (no SHA256SUMS): give another --out"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-release-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/dist
mkdir -p "$stage"
name=korvel-$version
jobs=${KORVEL_JOBS:-$(nproc)}
missing=()

# The source, and the tree everything else is built from: the tarball unpacked where no clone is.
commit=$(git -C "$root" rev-parse HEAD)
epoch=$(git -C "$root" log -1 --format=%ct HEAD)
git -C "$root" archive --format=tar --prefix="$name/" HEAD | gzip -9 -n >"$stage/$name.tar.gz"
tar -C "$work" -xzf "$stage/$name.tar.gz"
src=$work/$name
echo "release: $name.tar.gz from ${commit:0:12}"

# The changelog's entry: its first line to its trailer.
sed -n '1,/^ -- /p' "$src/packaging/changelog" >"$stage/$name-changelog.txt"

if [ "$only" = all ]; then
  echo "release: building the Debian package"
  KORVEL_JOBS=$jobs "$src/scripts/build-deb.sh" "$work/deb" >"$work/deb.log" 2>&1 ||
    { tail -n 30 "$work/deb.log" >&2; die "scripts/build-deb.sh failed"; }
  deb=$(sed -n 's/^build-deb: //p' "$work/deb.log")
  [ -f "$deb" ] || die "scripts/build-deb.sh named no package"
  cp "$deb" "$stage/"

  # The page's and the Windows programs' pictures, icon and text pack come from one native build.
  native_made=0
  native() {
    [ "$native_made" -eq 1 ] && return 0
    cmake -S "$src" -B "$work/native" -G Ninja -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >"$work/native.log" 2>&1 &&
      cmake --build "$work/native" -j "$jobs" --target korvel_pictures korvel_icons korvel_text_pack >>"$work/native.log" 2>&1 ||
      { tail -n 30 "$work/native.log" >&2; die "the native build of the pictures and the text pack failed"; }
    native_made=1
  }

  if [ ! -f "$src/scripts/build-web.sh" ]; then
    missing+=("the page: this tree has no scripts/build-web.sh")
  elif ! command -v emcmake >/dev/null; then
    missing+=("the page: emscripten is not installed (scripts/install-deps.sh test)")
  else
    echo "release: building the page"
    native
    "$src/scripts/build-web.sh" --native "$work/native" --skip-native --out "$work/web" >"$work/web.log" 2>&1 ||
      { tail -n 30 "$work/web.log" >&2; die "scripts/build-web.sh failed"; }
    for kind in gz br; do
      if ! find "$work/web/page" -type f -name "*.$kind" | grep -q .; then
        missing+=("the page's .$kind copies: scripts/build-web.sh made none (for .br it needs Debian's brotli)")
      fi
    done
    # Ordered, owned by nobody in particular and dated by the commit, so that the same commit gives
    # the same tarball.
    tar -C "$work/web" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
      --transform="s|^page|$name-web|" -cf - page | gzip -9 -n >"$stage/$name-web.tar.gz"
  fi

  zip=$name-windows-x64.zip
  if [ ! -f "$src/scripts/build-windows.sh" ]; then
    missing+=("the Windows zip: this tree has no scripts/build-windows.sh")
  elif ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    missing+=("the Windows zip: mingw-w64 is not installed (scripts/install-deps.sh)")
  else
    echo "release: building the Windows programs"
    native
    "$src/scripts/build-windows.sh" --native "$work/native" --skip-native --out "$work/windows" >"$work/windows.log" 2>&1 ||
      { tail -n 30 "$work/windows.log" >&2; die "scripts/build-windows.sh failed"; }
    [ -f "$work/windows/$zip" ] || die "scripts/build-windows.sh made no $zip: $(ls "$work/windows"/*.zip 2>/dev/null | xargs -r -n1 basename)"
    cp "$work/windows/$zip" "$stage/"
  fi
fi

(cd "$stage" && sha256sum -- * >"$work/SHA256SUMS" && mv "$work/SHA256SUMS" SHA256SUMS)
rm -rf "$out"
mkdir -p "$(dirname "$out")"
mv "$stage" "$out"

echo "release: $name in ${out#"$root"/}/"
(cd "$out" && for f in $(ls | grep -vx SHA256SUMS) SHA256SUMS; do
  printf "%10s  %s  %s\n" "$(stat -c %s "$f")" "$(sha256sum "$f" | cut -d" " -f1)" "$f"
done)
if [ "$only" = all ]; then
  for m in "${missing[@]}"; do echo "release: missing: $m" >&2; done
fi
