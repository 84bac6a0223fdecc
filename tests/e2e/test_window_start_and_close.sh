#!/usr/bin/env bash
# Start-up window and the window manager's close request: the window appears at 640x400
# titled "Untitled"; a WM_DELETE_WINDOW message ends the process with status 0 within a
# second, and the window is not destroyed before the process ends.
# Usage: test_window_start_and_close.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
build_dir="$2"
source "$(dirname "$0")/lib.sh"
body="$build_dir/tests/e2e_echo_body"
closer="$build_dir/tests/send_wm_delete"
for tool in "$body" "$closer"; do [ -x "$tool" ] || { echo "missing $tool"; exit 1; }; done

e2e_start_xvfb
out="$E2E_TMP/out.txt"
e2e_start "$out" "$body"
pid=$E2E_PID
window=$(e2e_find_window "$pid" Untitled) || { echo "FAIL: no window"; cat "$out"; exit 1; }
e2e_check "window titled Untitled" \
    test "$(xdotool getwindowname "$window")" = "Untitled"
e2e_check "window is 640x400" test "$(e2e_window_size "$window")" = "640 400"
e2e_wait_output "$out" ready 10 || e2e_fail "program body did not start"

started=$(date +%s%N)
"$closer" "$window"
window_lost_early=0
while kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != "Z" ]; do
    if ! xwininfo -id "$window" >/dev/null 2>&1; then
        # Look again: the process may have ended in between.
        if kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != "Z" ]; then
            window_lost_early=1
        fi
        break
    fi
    [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 3000 ] || break
    sleep 0.005
done
if e2e_wait_exit "$pid" 2; then
    elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
    e2e_check "status 0 after the close request (was $E2E_STATUS)" test "$E2E_STATUS" -eq 0
    e2e_check "ended within a second (${elapsed_ms} ms)" test "$elapsed_ms" -lt 1000
else
    e2e_fail "process still running after the close request"
fi
e2e_check "window stayed until the process ended" test "$window_lost_early" -eq 0
e2e_finish
