#!/usr/bin/env bash
# The time from a key event to the window showing its effect, on the real runtime under a
# private X server: printed as a measurement (median and 95th percentile), not judged.
# The check is only that every key shows up.
# Usage: test_key_latency.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_need_tools "$2" e2e_echo_body key_latency
meter=$E2E_TOOL_KEY_LATENCY

e2e_start_xvfb
out="$E2E_TMP/out.txt"
e2e_start_body "$out" "$E2E_TOOL_E2E_ECHO_BODY"
pid=$E2E_PID
window=$E2E_WINDOW
e2e_keys comma  # no blinking cursor: only the typed keys change the window
e2e_wait_output "$out" "cursor hidden" 5 || e2e_fail "cursor not hidden"
sleep 0.5
e2e_check "every key showed on the screen" "$meter" "$window" 40
kill "$pid"
e2e_finish
