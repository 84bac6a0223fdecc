#!/usr/bin/env bash
# Acceptance: the setting stays on the drawn micrometer's scale, 0.00 to 24.99 mm, however
# far the keys would take it. "*" presses worth two millimetres past the top end, then "+",
# leave the setting at 24.99 (the verdict says so); "/" presses worth two millimetres
# below 0, then "-", leave it at 0. No error box appears on the way.
# Usage: test_acceptance_setting_limits.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"

box_open() { [ -n "$(xdotool search --onlyvisible --name "^Unhandled Error" 2>/dev/null)" ]; }
# drive KEY PRESSES NUMBER: presses KEY, 14 at a time, each group confirmed with "C" (15
# keys, what the keyboard buffer holds) so that the question shows the group was taken,
# then taken back with "N".
drive() {
    local key=$1 presses=$2 number=$3 group keys i
    while [ "$presses" -gt 0 ]; do
        group=$((presses < 14 ? presses : 14))
        keys=()
        for ((i = 0; i < group; i++)); do keys+=("$key"); done
        xdotool key --delay 15 "${keys[@]}" c
        drill_wait 11 "CONFERMI \? \[S/N\]" || e2e_stop "no question, $presses presses to go"
        box_open && e2e_stop "an error box, $presses presses to go"
        presses=$((presses - group))
        e2e_keys n
        drill_wait 1 "MISURA N.: $number " 11 "^\$" 30 "[^ ]" ||
            e2e_stop "no redraw, $presses presses to go"
    done
}
# finish KEY WHAT SETTING: KEY twelve times (more than the hundredths left), then "C" and
# "S"; the verdict names the setting.
finish() {
    local key=$1 what=$2 setting=$3 keys=() i
    for ((i = 0; i < 12; i++)); do keys+=("$key"); done
    e2e_keys "${keys[@]}" c
    drill_wait 11 "CONFERMI \? \[S/N\]" || e2e_stop "$what: no question"
    e2e_keys s
    drill_wait 14 "LA RISPOSTA:$(drill_quote "$setting")\$" &&
        e2e_pass "$what: the setting stops at$setting"
    box_open && e2e_fail "$what: an error box" || e2e_pass "$what: no error box"
}

drill_launch
drill_to_name || e2e_stop "no name entry"
drill_enter_name rossi || e2e_stop "no count choice"
drill_choose_count 10

# Up: from the starting whole millimetres to where 27 mm would be.
drill_read_target 1 0 0 || e2e_stop "no reading 1"
drive asterisk $(((27 - DRILL_TARGET_HUNDREDTHS / 100) * 10)) 1
finish plus "top end" " 24.99"
e2e_keys space

# Down: to where -2 mm would be.
drill_read_target 2 0 1 || e2e_stop "no reading 2"
drive slash $(((DRILL_TARGET_HUNDREDTHS / 100 + 2) * 10)) 2
finish minus "bottom end" " 0"

"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 10 "window close"
e2e_finish
