#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer and runs the groups whose tests run several
# threads: the worker threads and the exit path (core), the frame hand-over and the key
# handlers (display), the drill on its own thread (drill), the error dialog (errors), the
# printer's idle flush (printer) and the frame builder's pause (screen).
# tests/tsan.supp lists the races accepted by design; any other report fails the test.
# Usage: scripts/tsan.sh [BUILD_DIR]   (default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-tsan}"
groups=(core display drill errors printer screen)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMICROMETRO_TSAN=ON \
    -DMICROMETRO_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${groups[@]/#/test_}"
# A longer history keeps the earlier access of a reported pair, which the suppressions
# are matched against.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp history_size=4 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
labels=$(IFS='|' && echo "${groups[*]}")
cd "$dir"
ctest --output-on-failure -j "$(nproc)" -L "^($labels)\$"
