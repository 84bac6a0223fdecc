#!/usr/bin/env bash
# Builds the browser version and runs its tests in Debian's Chromium (installed here when
# missing; Playwright downloads nothing): the site (scripts/build-web.sh), a small program
# on the same backend that raises the runtime's error box, and the headless build whose
# program and reference tool draw the desktop's pictures the canvas is compared with.
# Usage: tests/web/run.sh   (MICROMETRO_JOBS: parallel compile jobs, 2 by default;
# MICROMETRO_HEADLESS_BUILD: another headless build to draw the desktop's pictures with)
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${MICROMETRO_JOBS:-2}

source scripts/lib/packages.sh
install_packages --recommends chromium poppler-utils
bash scripts/install-deps.sh

bash scripts/build-web.sh
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake --build build-web/program -j "$jobs" --target web_error_box_program
# The desktop's pictures: the headless program and the reading-screen tool, from the
# headless build MICROMETRO_HEADLESS_BUILD names, or from a release build in
# build-web/headless. Build folders are kept, so a second run only rebuilds what
# changed.
headless=${MICROMETRO_HEADLESS_BUILD:-build-web/headless}
if [ -z "${MICROMETRO_HEADLESS_BUILD:-}" ]; then
  cmake -S . -B "$headless" -DMICROMETRO_PLATFORM=headless -DCMAKE_BUILD_TYPE=Release \
    -DMICROMETRO_TESTS=OFF -DMICROMETRO_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$headless" -j "$jobs" --target micrometro web_reading_reference
MICROMETRO_HEADLESS_BUILD=$(realpath "$headless")/
export MICROMETRO_HEADLESS_BUILD

rm -rf build-web/test-output
exec node tests/web/run.mjs
