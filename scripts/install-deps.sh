#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the demo need (only those missing).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libcairo2-dev libpng-dev libwayland-dev
  libdecor-0-plugin-1-cairo
  libgtest-dev libbenchmark-dev
  fonts-arkpandora fonts-liberation fonts-dejavu-core fonts-bebas-neue
  xvfb xdotool x11-utils
  libgl1-mesa-dri libglx-mesa0 openbox xfwm4 fluxbox twm weston
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
