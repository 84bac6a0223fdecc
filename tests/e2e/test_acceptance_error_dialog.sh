#!/usr/bin/env bash
# Acceptance: a setting driven far off the scale with "*" (ten presses a millimetre). Up
# to 36 mm the micrometer is drawn without a fault; before 37 mm the ruled band passes the
# right edge of the page and the drill shows its error dialog, captioned exactly
# "Unhandled Error #5 - micrometro", saying "Illegal function call" and "Continue?". Yes
# continues (the drill takes its next key: the confirmation question appears); No at the
# next dialog ends the program with status 0.
# Usage: test_acceptance_error_dialog.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"

stop() {
    e2e_fail "$1"
    e2e_finish
}
caption="Unhandled Error #5 - micrometro"
box_open() { [ -n "$(xdotool search --onlyvisible --name "^Unhandled Error" 2>/dev/null)" ]; }
question_shown() { [[ ${DRILL_ROWS[10]-} =~ "CONFERMI ? [S/N]" ]]; }
# The reading redrawn after "N" at the question: texts, micrometer, no question.
redrawn() {
    drill_wait 1 "MISURA N.: 1 " 10 "MISURA DA IMPOSTARE:" 30 "[^ ]" 11 "^\$"
}
# Waits for the question or the error box, whichever comes; true for the box.
question_or_box() {
    local deadline=$((SECONDS + DRILL_TIMEOUT))
    while [ "$SECONDS" -lt "$deadline" ]; do
        box_open && return 0
        drill_read_screen
        question_shown && return 1
        sleep 0.1
    done
    stop "neither the question nor the error box appeared"
}
# answer_box KEY WHAT: checks the box and answers it with KEY (it takes the focus).
answer_box() {
    local key=$1 what=$2 box tries=0
    box=$(drill_find_box "$caption" 10) || stop "$what: no box captioned '$caption'"
    e2e_check "$what: the caption is exactly '$caption'" \
        test "$(xdotool getwindowname "$box")" = "$caption"
    e2e_check "$what: the box says the error and asks to continue" \
        "$DRILL_BUILD/tests/box_text" "$box" "Illegal function call" "Continue?"
    until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$box" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || break
        sleep 0.1
    done
    e2e_keys "$key"
    tries=0
    while xwininfo -id "$box" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || stop "$what: the box stayed open after '$key'"
        sleep 0.1
    done
}

drill_launch
drill_to_name || stop "no name entry"
drill_enter_name rossi || stop "no count choice"
drill_choose_count 10
drill_read_target 1 0 0 || stop "no reading"
# From the starting whole millimetres to 36.0: 14 "*" at a time, each group confirmed with
# "C" (15 keys, what the keyboard buffer holds) and taken back with "N".
presses=$(((36 - DRILL_TARGET_HUNDREDTHS / 100) * 10))
while [ "$presses" -gt 0 ]; do
    group=$((presses < 14 ? presses : 14))
    keys=()
    for ((i = 0; i < group; i++)); do keys+=(asterisk); done
    xdotool key --delay 15 "${keys[@]}" c
    if question_or_box; then stop "error box before 36 mm, $presses presses short"; fi
    presses=$((presses - group))
    e2e_keys n
    redrawn || stop "no redraw, $presses presses short of 36 mm"
done
if box_open; then e2e_fail "an error box up to 36 mm"; else
    e2e_pass "up to 36 mm the micrometer is drawn without an error"; fi
# Tenths from 36.0 until the box appears. It takes the focus at once: the "C" typed after
# "*" may reach it instead of the drill, so "C" is typed again once it is answered (a second
# "C" at the question is ignored).
tenths=0
while :; do
    e2e_keys asterisk c
    tenths=$((tenths + 1))
    if question_or_box; then break; fi
    [ "$tenths" -lt 10 ] || stop "no error box up to 37 mm"
    e2e_keys n
    redrawn || stop "no redraw at 36.$tenths mm"
done
e2e_pass "the error box appears at 36.$tenths mm"
answer_box y "first box"
drill_focus
e2e_keys c
drill_wait 11 "CONFERMI \? \[S/N\]" && e2e_pass "Yes continues: the drill takes the next key"
e2e_keys n
question_or_box || stop "no second error box at the redraw"
answer_box n "second box"
drill_expect_exit 10 "No in the error box"
e2e_finish
