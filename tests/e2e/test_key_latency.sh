#!/usr/bin/env bash
# The time from a key event to the window showing its effect, on the real runtime under a
# private X server: printed as a measurement (median and 95th percentile), not judged.
# The check is only that every key shows up.
# Usage: test_key_latency.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
build_dir="$2"
source "$(dirname "$0")/lib.sh"
body="$build_dir/tests/e2e_echo_body"
meter="$build_dir/tests/key_latency"
for tool in "$body" "$meter"; do [ -x "$tool" ] || { echo "missing $tool"; exit 1; }; done

e2e_start_xvfb
out="$E2E_TMP/out.txt"
e2e_start "$out" "$body"
pid=$E2E_PID
window=$(e2e_find_window "$pid" Untitled) || { echo "FAIL: no window"; exit 1; }
e2e_prepare_window "$window"
e2e_wait_output "$out" ready 10 || e2e_fail "program body did not start"
e2e_keys comma  # no blinking cursor: only the typed keys change the window
e2e_wait_output "$out" "cursor hidden" 5 || e2e_fail "cursor not hidden"
sleep 0.5
e2e_check "every key showed on the screen" "$meter" "$window" 40
kill "$pid"
e2e_finish
