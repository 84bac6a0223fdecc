#!/usr/bin/env bash
# Builds with ThreadSanitizer and runs, first, the unit-test groups whose tests run several
# threads: the worker threads and the exit path (core), the frame hand-over and the key
# handlers (display), the drill on its own thread (drill), the error dialog (errors), the
# printer's idle flush (printer) and the frame builder's pause (screen); then the program
# itself under a short random-key soak, with its window, display, program and timer
# threads together. tests/tsan.supp lists the races accepted by design; any other report
# fails.
# Usage: scripts/tsan.sh [BUILD_DIR]   (default build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-tsan}"
groups=(core display drill errors printer process screen)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMICROMETRO_TSAN=ON \
    -DMICROMETRO_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${groups[@]/#/test_}" micrometro screen_text
# A longer history keeps the earlier access of a reported pair, which the suppressions
# are matched against.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp history_size=4 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
labels=$(IFS='|' && echo "${groups[*]}")
# The drill's whole-exercise scenarios (statistics, reports, exercises of up to fifty
# readings) run the same threads as its entry and reading scenarios, for many times as
# long under the checker: they are left to the other builds.
long_scenarios='drill_statistics_test|drill_exercises_test|drill_results_test|FiftyWrongReadings'
(cd "$dir" && ctest --output-on-failure -j "$(nproc)" -L "^($labels)\$" -E "$long_scenarios")

reports=$(mktemp -d /tmp/micrometro-tsan.XXXXXX)
trap 'rm -rf "$reports"' EXIT
TSAN_OPTIONS="$TSAN_OPTIONS log_path=$reports/report" SOAK_SECONDS=40 SOAK_KEYS=1500 \
    SOAK_MEMORY_CHECK=0 bash tests/e2e/test_soak_random_keys.sh "$dir/micrometro" "$dir"
if compgen -G "$reports/report.*" >/dev/null; then
    cat "$reports"/report.*
    echo "ThreadSanitizer reported the races above in the program"
    exit 1
fi
echo "no race reported in the program"
