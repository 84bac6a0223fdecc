#!/usr/bin/env bash
# Ending the Windows program under Wine, and its message boxes answered with keys:
# - the window's close button (a window manager's close message), Alt+F4 and Ctrl+Break
#   end the drill with status 0, and the window stays until the process has ended;
# - the runtime's error box (error_box_body, "e"): "Y" continues the program, "N" ends it
#   with status 0, and so does Escape (Wine closes a Yes/No box with "cancel");
# - a real and an integer division by zero ("d", "i") show the "Critical Error" box and
#   end the program with status 0 once it is answered.
# Usage: test_exit_and_boxes.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/wine_lib.sh"
wine_drill_test "$1" "$2"
drill_program=$DRILL_PROGRAM
box_program=$(wine_program "$1/tests/windows/error_box_body.exe")

# 1. The drill at its title, ended three ways.
for way in close alt+F4 ctrl+Break; do
    DRILL_PROGRAM=$drill_program
    drill_launch
    drill_wait 23 "PER  TERMINARE PREMERE  F1" || {
        e2e_fail "$way: no title"
        kill "$DRILL_PID" 2>/dev/null
        continue
    }
    if [ "$way" = close ]; then
        # The helper watches the process end while checking that the window stays.
        result=$("$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW" 1 "$DRILL_PID")
        e2e_check "close: the program ends while its window stays ($result)" \
            grep -q "^ended after" <<<"$result"
    else
        e2e_keys "$way"
    fi
    drill_expect_exit 10 "$way"
done

# 2. The error box.
box_window() { # CAPTION_REGEX: the box's window id, within 10 s
    local id deadline=$((SECONDS + 10))
    while :; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
    echo "$id"
}
# answer CAPTION_REGEX KEY WHAT: finds the box, checks its caption, answers it with KEY.
answer() {
    local box tries=0
    box=$(box_window "$1") || {
        e2e_fail "$3: no box"
        return 1
    }
    e2e_pass "$3: a box captioned '$(xdotool getwindowname "$box")'"
    timeout 5 xdotool windowfocus --sync "$box" >/dev/null 2>&1
    e2e_keys "$2"
    while xwininfo -id "$box" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || {
            e2e_fail "$3: the box stayed open after '$2'"
            return 1
        }
        sleep 0.1
    done
}
start_box_program() {
    DRILL_PROGRAM=$box_program
    drill_launch
    e2e_wait_output "$E2E_TMP/program.out" ready 20 || e2e_fail "the box program did not start"
}
error_caption="^Unhandled Error #5 - error_box_body.exe\$"

start_box_program
e2e_keys e
answer "$error_caption" y "error, Y"
e2e_wait_output "$E2E_TMP/program.out" continued 10 &&
    e2e_pass "Y in the error box continues the program"
drill_focus
e2e_keys e
answer "$error_caption" n "error, N"
drill_expect_exit 10 "N in the error box"

start_box_program
e2e_keys e
answer "$error_caption" Escape "error, Escape"
drill_expect_exit 10 "Escape in the error box"

for key in d i; do
    start_box_program
    e2e_keys "$key"
    answer "^Critical Error\$" Return "division by zero ($key)"
    drill_expect_exit 10 "the division-by-zero box ($key)"
    e2e_check "division by zero ($key) did not go on" \
        test -z "$(grep 'without a trap' "$E2E_TMP/program.out")"
done
e2e_finish
