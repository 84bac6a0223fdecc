#!/usr/bin/env bash
# Keys typed into the window reach the program and appear on the screen; a capture of the
# window equals the display page rendered through its palette, pixel for pixel, in the
# text screen and in mode 9; the window follows the frame to 640x350 in mode 9; F1 trapped
# by a handler reaches it; Pause holds the program until a key, which is not stored.
# Usage: test_keys_and_screen.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_echo_session "$2"
out=$E2E_OUT pid=$E2E_PID window=$E2E_WINDOW

# The page as the program holds it against the window as the user sees it.
dumps=0
compare_with_page() {
    local what="$1" differing
    dumps=$((dumps + 1))
    e2e_keys period
    if ! e2e_wait_lines "$out" dumped "$dumps" 5; then
        e2e_fail "$what: page not dumped"
        return
    fi
    differing=$(e2e_capture_equals "$window" "$E2E_DUMP" 5 || true)
    e2e_check "$what: window equals the page (differing pixels: $differing)" \
        test "$differing" = "0"
}

e2e_keys H e l l o space 2 plus 2 comma
e2e_wait_output "$out" "cursor hidden" 5 || e2e_fail "cursor not hidden"
for code in 72 101 108 111 32 50 43; do
    e2e_check "key $code reached the program" grep -qx "key $code" "$out"
done
compare_with_page "text screen"

e2e_keys F1
e2e_check "F1 reached its trap handler" e2e_wait_output "$out" "trap F1" 5
e2e_check "F1 was not stored as a key" bash -c "! grep -qx 'key 0' '$out'"

e2e_keys Pause
sleep 0.2
e2e_keys x y
e2e_check "the key after Pause resumed the program" e2e_wait_output "$out" "key 121" 5
e2e_check "the key after Pause was not stored" bash -c "! grep -qx 'key 120' '$out'"

e2e_keys 9
e2e_wait_output "$out" "mode 9" 5 || e2e_fail "mode 9 not reached"
e2e_check "window follows mode 9 to 640x350" e2e_wait_size "$window" 640 350 3
e2e_keys a b c
compare_with_page "mode 9"

kill "$pid"
e2e_finish
