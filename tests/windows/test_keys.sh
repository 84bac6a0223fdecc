#!/usr/bin/env bash
# Real X key events through Wine's keyboard into the Windows backend's key path, read back
# as the (character, scan code) pairs the runtime stores (the key echo program prints
# them): Shift, Ctrl and Alt combinations, Alt+F3 and F10 reaching the program instead of
# the system, Caps Lock, Pause, a Ctrl released in another window; on an Italian keyboard the accented letters as their
# code-page-437 codes, and AltGr typing characters without acting as Ctrl or Alt; on a
# keyboard with dead keys, an accent and a letter typing the accented letter.
# Usage: test_keys.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/wine_lib.sh"
wine_session || exit 1
echo_program=$(wine_program "$1/tests/windows/e2e_echo_body.exe")
export LC_ALL=C

out=""
echo_pid=""
echo_window=""
# start_echo LAYOUT [VARIANT]: the echo program under that X keyboard layout (Wine reads
# the layout when the program starts).
start_echo() {
    [ -z "$echo_pid" ] || { kill "$echo_pid" 2>/dev/null; wait "$echo_pid" 2>/dev/null; }
    setxkbmap -layout "$1" ${2:+-variant "$2"} || e2e_fail "setxkbmap $*"
    out="$E2E_TMP/echo-$1${2:+-$2}.out"
    e2e_start "$out" "$echo_program"
    echo_pid=$E2E_PID
    echo_window=$(e2e_find_window "$echo_pid" Untitled) || {
        e2e_fail "$1: no window"
        return 1
    }
    e2e_prepare_window "$echo_window"
    e2e_wait_output "$out" ready 20 || e2e_fail "$1: the echo program did not start"
}

# The stored pairs so far, one a line (a Windows program ends its lines with CR LF).
pairs() { tr -d '\r' <"$out" | grep '^pair '; }

# pairs_after KEYS...: types the keys and then "z", and prints the pairs stored from the
# first of them up to (not including) the "z".
pairs_after() {
    local before ends tries=0
    before=$(pairs | wc -l)
    ends=$(pairs | grep -cx 'pair 122 44')
    xdotool key --delay 60 "$@" z
    while [ "$(pairs | grep -cx 'pair 122 44')" -le "$ends" ] && [ "$tries" -lt 200 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    pairs | tail -n +$((before + 1)) | sed '/^pair 122 44$/,$d' | tr '\n' ';'
}

expect_pairs() {
    local what="$1" expected="$2"
    shift 2
    e2e_expect_same "$what" "$expected" "$(pairs_after "$@")"
}

start_echo us || e2e_finish
expect_pairs "a stores (97, 30), Shift+A (65, 30)" "pair 97 30;pair 65 30;" a shift+a
expect_pairs "Shift+Tab stores (0, 15)" "pair 0 15;" shift+Tab
expect_pairs "Ctrl+3, Ctrl+8 and Ctrl+comma store nothing" "" ctrl+3 ctrl+8 ctrl+comma
expect_pairs "Ctrl+2 stores (0, 3), Ctrl+Space (32, 57)" "pair 0 3;pair 32 57;" ctrl+2 ctrl+space
expect_pairs "Ctrl+6 stores (30, 7), Ctrl+A (1, 30)" "pair 30 7;pair 1 30;" ctrl+6 ctrl+a
# Shift pressed first, then Alt, then A.
expect_pairs "Shift, then Alt, then A stores Alt+A (0, 30)" "pair 0 30;" shift+alt+a
expect_pairs "Alt released: A is plain again" "pair 97 30;" a
expect_pairs "Alt+F3 (0, 106) and F10 (0, 68) reach the program" "pair 0 106;pair 0 68;" \
    alt+F3 F10
expect_pairs "Alt+Enter switches the presentation and stores nothing" "" alt+Return
xdotool key alt+Return # back to the window
expect_pairs "Caps Lock on: a stores (65, 30); off again: (97, 30)" "pair 65 30;pair 97 30;" \
    Caps_Lock a Caps_Lock a
expect_pairs "Pause holds the program until a key, which it takes" "pair 121 21;" Pause x y

# A Ctrl pressed here and released in another window: Scroll Lock is not Ctrl+Break
# afterwards, Num Lock not Ctrl+Num Lock (a pause).
xlogo -geometry 200x200+700+0 >/dev/null 2>&1 &
cover_pid=$!
cover=$(e2e_find_window "$cover_pid" xlogo) || e2e_fail "no other window"
xdotool keydown Control_L
sleep 0.3
timeout 5 xdotool windowfocus --sync "$cover" >/dev/null 2>&1
sleep 0.3
xdotool keyup Control_L
sleep 0.3
timeout 5 xdotool windowfocus --sync "$echo_window" >/dev/null 2>&1
sleep 0.3
xdotool key Scroll_Lock
sleep 0.5
e2e_check "Scroll Lock after a Ctrl released elsewhere does not end the program" \
    kill -0 "$echo_pid"
expect_pairs "Num Lock after it does not pause: the next key is stored" "pair 120 45;" Num_Lock x
xdotool key Num_Lock
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null

start_echo it || e2e_finish
expect_pairs "Italian è à ò ù ì é store their code-page-437 letters" \
    "pair 138 0;pair 133 0;pair 149 0;pair 151 0;pair 141 0;pair 130 0;" \
    egrave agrave ograve ugrave igrave eacute
expect_pairs "Italian ç and ° store 0x87 and 0xF8" "pair 135 0;pair 248 0;" ccedilla degree
expect_pairs "Italian + - * / from the main keys" "pair 43 13;pair 45 12;pair 42 9;pair 47 53;" \
    plus minus asterisk slash
# The AltGr key (key code 108, the right Alt key of a PC keyboard) with è, ò and à.
expect_pairs "AltGr types [ # @ and is neither Ctrl nor Alt" \
    "pair 91 26;pair 35 4;pair 64 3;" 108+34 108+48 108+47

start_echo us intl || e2e_finish
expect_pairs "a dead acute accent, then e, stores é (130)" "pair 130 0;" dead_acute e
expect_pairs "the letter after it is plain again" "pair 101 18;" e

kill "$echo_pid" 2>/dev/null
wait "$echo_pid" 2>/dev/null
setxkbmap -layout us
e2e_finish
