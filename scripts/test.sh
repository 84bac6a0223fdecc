#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests and the
# end-to-end tests (which start their own X server and CUPS server) in build/; then a
# headless build (no window-system, GL or printing library at all) with AddressSanitizer
# and UndefinedBehaviorSanitizer, where the unit tests run again, the layer and link
# checks, and the whole drill played by the headless program; and the threaded test
# groups built with ThreadSanitizer (scripts/tsan.sh, in build-tsan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")
bash scripts/build.sh build-asan -DMICROMETRO_PLATFORM=headless -DMICROMETRO_SANITIZE=ON \
    -DMICROMETRO_BENCHMARKS=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$(nproc)")
bash scripts/tsan.sh build-tsan
# The browser version: the site built with emscripten, then its tests in headless Chromium
# against the desktop's pictures from the headless build above (tests/web/run.sh; the build
# folders under build-web/ are kept, so later runs rebuild only what changed).
MICROMETRO_JOBS="$(nproc)" MICROMETRO_HEADLESS_BUILD=build-asan ASAN_OPTIONS=detect_leaks=0 \
    bash tests/web/run.sh
# The Windows version: cross-built with mingw-w64 (the program, its zip and installer in
# build-windows/), then run under Wine in a private X server and CUPS server, against the
# Linux program's pictures and with the Linux build's X tools (tests/windows/).
bash scripts/build-windows.sh build-windows
bash tests/windows/run_wine_tests.sh build-windows build
