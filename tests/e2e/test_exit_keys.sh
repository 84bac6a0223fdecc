#!/usr/bin/env bash
# Ctrl+Break and Alt+F4 typed into the window end the program with status 0.
# Usage: test_exit_keys.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need_tools "$2" e2e_echo_body
body=$E2E_TOOL_E2E_ECHO_BODY

e2e_start_xvfb
for keys in ctrl+Pause alt+F4; do
    out="$E2E_TMP/out-$keys.txt"
    e2e_start "$out" "$body"
    pid=$E2E_PID
    window=$(e2e_find_window "$pid" Untitled) || { e2e_fail "$keys: no window"; continue; }
    e2e_prepare_window "$window"
    e2e_wait_output "$out" ready 10 || e2e_fail "$keys: program body did not start"
    e2e_keys "$keys"
    if e2e_wait_exit "$pid" 3; then
        e2e_check "$keys ends the program with status 0 (was $E2E_STATUS)" test "$E2E_STATUS" -eq 0
    else
        e2e_fail "$keys: program still running"
        kill "$pid" 2>/dev/null || true
    fi
done
e2e_finish
