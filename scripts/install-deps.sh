#!/usr/bin/env bash
# Installs the Debian packages the drill needs to build, run and be tested.
# Only packages that are missing are installed; nothing happens when all are present.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail

build_packages=(cmake g++ pkg-config freeglut3-dev libglew-dev libglu1-mesa-dev
  libgl-dev libx11-dev libcups2-dev libpng-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils
  imagemagick cups cups-client cups-bsd printer-driver-cups-pdf ghostscript clang
  libclang-rt-14-dev xauth libxtst-dev dpkg-dev openbox wmctrl x11-xkb-utils poppler-utils)

wanted=("${build_packages[@]}")
if [ "${1:-run}" = "test" ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
