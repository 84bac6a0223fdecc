#!/usr/bin/env bash
# Start-up window and the window manager's close request: the window appears at 640x400
# titled "Untitled"; a WM_DELETE_WINDOW message ends the process with status 0 within a
# second, and the window is not destroyed before the process ends.
# Usage: test_window_start_and_close.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need_tools "$2" e2e_echo_body send_wm_delete
closer=$E2E_TOOL_SEND_WM_DELETE

e2e_start_xvfb
out="$E2E_TMP/out.txt"
e2e_start_body "$out" "$E2E_TOOL_E2E_ECHO_BODY"
pid=$E2E_PID
window=$E2E_WINDOW
e2e_check "window titled Untitled" \
    test "$(xdotool getwindowname "$window")" = "Untitled"
e2e_check "window is 640x400" test "$(e2e_window_size "$window")" = "640 400"

# The helper watches the process end and the window stay, without shell overhead.
result=$("$closer" "$window" 1 "$pid" || true)
echo "$result"
case "$result" in
    "ended after "*)
        elapsed_ms=${result#ended after }
        elapsed_ms=${elapsed_ms% ms}
        e2e_pass "window stayed until the process ended"
        e2e_check "ended within a second (${elapsed_ms} ms)" test "$elapsed_ms" -lt 1000 ;;
    *) e2e_fail "close request: $result" ;;
esac
if e2e_wait_exit "$pid" 2; then
    e2e_check "status 0 after the close request (was $E2E_STATUS)" test "$E2E_STATUS" -eq 0
else
    e2e_fail "process still running after the close request"
fi
e2e_finish
