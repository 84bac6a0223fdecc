#!/usr/bin/env bash
# Window presentation: a windowed window resized by the user snaps back to the frame's
# size; Alt+Enter goes full screen (the whole 1280x1024 screen), the third step draws the
# 640x400 frame proportionally, scaled 2x with black bars above and below, pixel for pixel;
# the fifth step returns to the 640x400 window.
# Usage: test_presentation.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_echo_session "$2"
out=$E2E_OUT pid=$E2E_PID window=$E2E_WINDOW
e2e_keys comma  # no blinking cursor in the captures
e2e_wait_output "$out" "cursor hidden" 5 || e2e_fail "cursor not hidden"

xdotool windowsize "$window" 800 600
e2e_check "a resized window snaps back to 640x400" e2e_wait_size "$window" 640 400 3

e2e_keys alt+Return
e2e_check "Alt+Enter: full screen" e2e_wait_size "$window" 1280 1024 3
e2e_keys alt+Return alt+Return
e2e_keys period
e2e_wait_output "$out" dumped 5 || e2e_fail "page not dumped"
# 1280 / (640/400) = 800 rows, centred: bars of 112 rows above and below.
convert "$E2E_DUMP" -sample 200% "$E2E_TMP/scaled.png"
convert -size 1280x1024 xc:black "$E2E_TMP/scaled.png" -geometry +0+112 -composite \
    "$E2E_TMP/expected.png"
differing=$(e2e_capture_equals "$window" "$E2E_TMP/expected.png" 5 || true)
e2e_check "proportional full screen: frame scaled 2x between bars (differing pixels: $differing)" \
    test "$differing" = "0"

e2e_keys alt+Return alt+Return
e2e_check "fifth Alt+Enter: back to the 640x400 window" e2e_wait_size "$window" 640 400 3
e2e_check "Alt+Enter stored no key" bash -c "! grep -qx 'key 13' '$out' && ! grep -qx 'key 0' '$out'"

kill "$pid"
e2e_finish
