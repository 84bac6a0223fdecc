#!/usr/bin/env bash
# Installs the Debian packages the drill needs to build, run and be tested.
# Only packages that are missing are installed; nothing happens when all are present.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail

build_packages=(cmake g++ pkg-config freeglut3-dev libglew-dev libglu1-mesa-dev
  libgl-dev libx11-dev libxi-dev libcups2-dev libpng-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils
  imagemagick cups cups-client cups-bsd printer-driver-cups-pdf ghostscript clang
  libclang-rt-14-dev xauth libxtst-dev dpkg-dev openbox wmctrl x11-xkb-utils poppler-utils
  x11-xserver-utils desktop-file-utils lintian)

wanted=("${build_packages[@]}")
# The teacher's register (registro.html) is bundled from npm packages with Node.js; a
# Node.js with its own npm from elsewhere serves as well as Debian's.
command -v node >/dev/null 2>&1 || wanted+=(nodejs)
command -v npm >/dev/null 2>&1 || wanted+=(npm)
if [ "${1:-run}" = "test" ]; then
  wanted+=("${test_packages[@]}")
fi

source "$(dirname "$0")/lib/packages.sh"
install_packages "${wanted[@]}"
