#!/usr/bin/env bash
# The Windows build's tests under Wine: the backend's unit tests, then every
# tests/windows/test_*.sh, all in one session (a private X server, a Wine prefix copied
# from a cached one with a wineserver kept running, a private CUPS server) so that Wine
# starts its services once. The end-to-end scripts compare with the Linux program and use
# the Linux build's X and printing tools.
# Usage: run_wine_tests.sh BUILD_WINDOWS BUILD_LINUX [NAME...]
# With names (test_NAME.sh), only those scripts run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_windows=$(cd "$1" && pwd)
build_linux=$(cd "$2" && pwd)
shift 2
only=("$@")
source "$here/../e2e/lib.sh"
source "$here/wine_lib.sh"

# Wine itself and a small X client that covers the window in one test.
source "$here/../../scripts/lib/packages.sh"
install_packages wine wine64 x11-apps || exit 1

started=$SECONDS
wine_session || {
    echo "FAIL: no Wine session"
    exit 1
}
echo "Wine session ready after $((SECONDS - started)) s (prefix $WINEPREFIX)"

failed=()
unit_log="$WINE_SESSION_DIR/unit.log"
if "$WINE" "$build_windows/tests/windows/test_platform_windows.exe" >"$unit_log" 2>&1; then
    echo "ok: Windows backend unit tests ($(grep -c '^\[       OK' "$unit_log") passed)"
else
    echo "FAIL: Windows backend unit tests"
    grep -E '^\[  FAILED|Failure|Expected|Which is|actual' "$unit_log" | head -n 40
    failed+=(unit)
fi

for script in "$here"/test_*.sh; do
    name=$(basename "$script" .sh)
    if [ "${#only[@]}" -gt 0 ] && [[ " ${only[*]} " != *" ${name#test_} "* ]]; then continue; fi
    echo "== $name"
    script_started=$SECONDS
    if bash "$script" "$build_windows" "$build_linux"; then
        echo "== $name passed ($((SECONDS - script_started)) s)"
    else
        echo "== $name FAILED ($((SECONDS - script_started)) s)"
        failed+=("$name")
    fi
done

echo "Windows tests under Wine: $((SECONDS - started)) s"
if [ "${#failed[@]}" -ne 0 ]; then
    echo "failed: ${failed[*]}"
    exit 1
fi
echo "all Windows tests passed"
