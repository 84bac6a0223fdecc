#!/usr/bin/env bash
# Real X key events through the whole key path, for the cases that the server's own key
# symbols make hard: Shift+Tab, Ctrl with digits, Space and punctuation, Alt pressed after
# Shift, a Ctrl released in another window, a pause over a window that lost its picture,
# and accented letters typed on an Italian keyboard.
# Usage: test_keyboard_paths.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
program="$1"
build_dir="$2"
source "$(dirname "$0")/lib.sh"
body="$build_dir/tests/e2e_echo_body"
sink_tool="$build_dir/tests/focus_sink"
for tool in "$body" "$sink_tool"; do
    [ -x "$tool" ] || { echo "missing $tool"; exit 1; }
done
export LC_ALL=C

e2e_start_xvfb || exit 1
out="$E2E_TMP/echo.out"
e2e_start "$out" "$body"
echo_pid=$E2E_PID
window=$(e2e_find_window "$echo_pid" Untitled) || { echo "FAIL: no window"; exit 1; }
e2e_prepare_window "$window"
e2e_wait_output "$out" ready 10 || { echo "FAIL: the body did not start"; exit 1; }

# pairs_of COMMAND...: runs the xdotool command, types "z", and prints the pairs stored
# from the command's first key up to (not including) the "z".
pairs_of() {
    local before markers
    before=$(grep -c '^pair ' "$out")
    markers=$(grep -c '^pair 122 44$' "$out")
    xdotool "$@"
    xdotool key z
    e2e_wait_lines "$out" "pair 122 44" $((markers + 1)) 5 || true
    tail -n +$((before + 1)) <(grep '^pair ' "$out") | sed '/^pair 122 44$/,$d' | tr '\n' ';'
}

# expect_pairs WHAT EXPECTED KEYS...: the pairs stored for the keys typed one by one.
expect_pairs() {
    local what="$1" expected="$2"
    shift 2
    expect_pairs_of "$what" "$expected" key --delay 60 "$@"
}

expect_pairs_of() {
    local what="$1" expected="$2"
    shift 2
    e2e_expect_same "$what" "$expected" "$(pairs_of "$@")"
}

expect_pairs "Shift+Tab stores (0, 15)" "pair 0 15;" shift+Tab
expect_pairs "Ctrl+3, Ctrl+8 and Ctrl+comma store nothing" "" ctrl+3 ctrl+8 ctrl+comma
expect_pairs "Ctrl+2 stores (0, 3), Ctrl+Space (32, 57)" "pair 0 3;pair 32 57;" ctrl+2 ctrl+space
expect_pairs "Ctrl+6 stores (30, 7), Ctrl+A (1, 30)" "pair 30 7;pair 1 30;" ctrl+6 ctrl+a
# Shift first: the server reports the Alt key as Meta; it is still Alt.
expect_pairs_of "Shift, then Alt, then A stores Alt+A (0, 30)" "pair 0 30;" \
    keydown Shift_L keydown Alt_L key a keyup Alt_L keyup Shift_L
expect_pairs "Alt released: A is plain again" "pair 97 30;" a

# A Ctrl pressed here and released in another window.
sink_out="$E2E_TMP/sink.out"
e2e_start "$sink_out" "$sink_tool"
sink_pid=$E2E_PID
sink=$(e2e_find_window "$sink_pid" focus_sink) || e2e_fail "no focus sink window"
xdotool keydown Control_L
sleep 0.3
xdotool windowfocus --sync "$sink" 2>/dev/null || xdotool windowfocus "$sink"
sleep 0.3
xdotool keyup Control_L
sleep 0.3
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
xdotool key Scroll_Lock
sleep 0.5
e2e_check "Scroll Lock after a Ctrl released elsewhere does not end the program" \
    kill -0 "$echo_pid"
xdotool key Num_Lock
sleep 0.5
expect_pairs "Num Lock after it does not pause: the next key is stored" "pair 120 45;" x
xdotool key Num_Lock # back as it was

# Pause, then a window over ours and away again: the picture comes back while paused.
e2e_keys comma
e2e_wait_output "$out" "cursor hidden" 5 || e2e_fail "cursor not hidden"
e2e_capture "$window" "$E2E_TMP/before.png"
e2e_keys Pause
sleep 0.3
cover=$(xdotool search --name '^focus_sink$' | head -n 1)
xdotool windowsize "$cover" 640 400 windowmove "$cover" 0 0 windowraise "$cover"
sleep 0.5
xdotool windowunmap --sync "$cover" 2>/dev/null || xdotool windowunmap "$cover"
sleep 0.5
differing=$(e2e_capture_equals "$window" "$E2E_TMP/before.png" 3 || true)
e2e_check "while paused, a lost picture is drawn again (differing pixels: $differing)" \
    test "$differing" = "0"
e2e_keys x # ends the pause
kill "$echo_pid" 2>/dev/null
# Its window must be gone before the next program's is looked for by name.
for _ in $(seq 100); do kill -0 "$echo_pid" 2>/dev/null || break; sleep 0.1; done

# Accented letters on an Italian keyboard: code-page-437 glyphs on the screen.
setxkbmap -layout it || e2e_fail "setxkbmap -layout it failed"
e2e_start "$out.it" "$body"
it_pid=$E2E_PID
window=$(e2e_find_window "$it_pid" Untitled) || { echo "FAIL: no window"; e2e_finish; }
e2e_prepare_window "$window"
e2e_wait_output "$out.it" ready 10 || e2e_fail "the body did not start"
out="$out.it"
expect_pairs "Italian è à ò ù ì é store their code-page-437 letters" \
    "pair 138 0;pair 133 0;pair 149 0;pair 151 0;pair 141 0;pair 130 0;" \
    egrave agrave ograve ugrave igrave eacute
expect_pairs "Italian ç and ° store 0x87 and 0xF8" "pair 135 0;pair 248 0;" ccedilla degree
expect_pairs "Italian + - * / from the main keys" "pair 43 13;pair 45 12;pair 42 9;pair 47 53;" \
    plus minus asterisk slash
setxkbmap -layout us
e2e_finish
