#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests, in stages that each build in a
# folder of their own, so that any one of them runs alone:
#   desktop  the unit tests and the end-to-end tests (which start their own X server and
#            CUPS server) on the desktop program, in build/
#   asan     a headless build (no window-system, GL or printing library at all) with
#            AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests again, the
#            layer and link checks, the whole drill played by the headless program, in
#            build-asan/
#   tsan     the threaded test groups and a short soak of the program with
#            ThreadSanitizer (scripts/tsan.sh), in build-tsan/
#   web      the browser version built with emscripten and tested in headless Chromium
#            against the desktop runtime's pictures (tests/web/run.sh), in build-web/
#   windows  the Windows version cross-built with mingw-w64 and tested under Wine against
#            the Linux program's pictures, in build-windows/ (the Linux program and X tools
#            it compares with in build-windows/linux/)
# Usage: scripts/test.sh [STAGE...]   (no stage: all of them, in the order above)
# Every named stage runs, even after one fails; the command fails if any did.
set -euo pipefail
cd "$(dirname "$0")/.."
all_stages=(desktop asan tsan web windows)

stage_desktop() {
    bash scripts/install-deps.sh test
    bash scripts/build.sh build
    (cd build && ctest --output-on-failure -j "$(nproc)")
}

stage_asan() {
    bash scripts/install-deps.sh test
    bash scripts/build.sh build-asan -DMICROMETRO_PLATFORM=headless -DMICROMETRO_SANITIZE=ON \
        -DMICROMETRO_BENCHMARKS=OFF
    (cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --schedule-random --output-on-failure -j "$(nproc)")
}

stage_tsan() {
    bash scripts/install-deps.sh test
    bash scripts/tsan.sh build-tsan
}

# Whether STAGE already passed in this run, so that a later stage may use its build
# instead of building the same programs again (alone, every stage builds its own).
passed_here() {
    [[ " ${passed[*]} " == *" $1 "* ]]
}

stage_web() {
    # The site, its own test programs and a headless release build for the desktop's
    # pictures, all under build-web/ (kept, so later runs rebuild only what changed); after
    # the asan stage its headless build draws those pictures.
    if passed_here asan; then
        export MICROMETRO_HEADLESS_BUILD=build-asan ASAN_OPTIONS=detect_leaks=0
    fi
    MICROMETRO_JOBS="$(nproc)" bash tests/web/run.sh
}

stage_windows() {
    bash scripts/build-windows.sh build-windows
    # The Linux program and the X tools the Wine tests compare with and drive it by: only
    # those targets, in a release build of their own, unless the desktop stage passed in
    # this run: its build has them all.
    local linux=build
    if ! passed_here desktop; then
        linux=build-windows/linux
        bash scripts/install-deps.sh test
        cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DMICROMETRO_BENCHMARKS=OFF >/dev/null
        cmake --build "$linux" -j "$(nproc)" --target micrometro window_text send_wm_delete \
            e2e_page_text reading_screen_reference
    fi
    bash tests/windows/run_wine_tests.sh build-windows "$linux"
}

usage() {
    echo "usage: scripts/test.sh [STAGE...]   stages: ${all_stages[*]}" >&2
    exit 2
}

stages=("$@")
[ "${#stages[@]}" -gt 0 ] || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
    [[ " ${all_stages[*]} " == *" $stage "* ]] || usage
done

passed=()
failed=()
for stage in "${stages[@]}"; do
    echo "=== stage $stage"
    started=$SECONDS
    # A subshell, so that a failing command ends its stage and not the others (outside
    # an if, where bash would ignore set -e inside it).
    set +e
    (
        set -euo pipefail
        "stage_$stage"
    )
    status=$?
    set -e
    if [ "$status" -eq 0 ]; then
        passed+=("$stage")
        echo "=== stage $stage passed ($((SECONDS - started)) s)"
    else
        failed+=("$stage")
        echo "=== stage $stage FAILED ($((SECONDS - started)) s)"
    fi
done

[ "${#failed[@]}" -eq 0 ] || echo "failed stages: ${failed[*]}"
echo "stages: ${#passed[@]} passed, ${#failed[@]} failed"
[ "${#failed[@]}" -eq 0 ]
