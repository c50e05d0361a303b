#!/usr/bin/env bash
# Packs PNG pictures into one Windows icon file (.ico), each image kept as PNG, as Windows Vista and
# later read them: the 6-byte header, a 16-byte entry per image, then the images.
#   make_icon.sh OUT.ico SIZE:FILE.png...   (SIZE 1..256)
set -euo pipefail
out=$1
shift
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
{
  printf '\x00\x00'; le16 1; le16 $#
  offset=$((6 + 16 * $#))
  for image in "$@"; do
    size=${image%%:*}
    file=${image#*:}
    bytes=$(stat -c %s "$file")
    side=$((size == 256 ? 0 : size))  # 0 stands for 256
    printf "\\x$(printf %02x $side)\\x$(printf %02x $side)\\x00\\x00"
    le16 1; le16 32; le32 "$bytes"; le32 "$offset"
    offset=$((offset + bytes))
  done
  for image in "$@"; do cat "${image#*:}"; done
} > "$out.part"
mv "$out.part" "$out"
