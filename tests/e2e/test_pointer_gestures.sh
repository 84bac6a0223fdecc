#!/usr/bin/env bash
# The wheel and the thimble with a real X pointer (xdotool): wheel buttons 4 and 5 with
# and without Shift, a fast spin of ten notches, drags on the drawn thimble and drags
# elsewhere, in the window and in two full-screen presentations (stretched to the screen,
# and proportional between black bars). Each reading's setting is then checked on the
# screen: the whole reading screen against the one drawn for the expected setting (in
# the window), and the verdict's setting read off the picture (in every presentation).
# Usage: test_pointer_gestures.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
source "$(dirname "$0")/pointer_lib.sh"
drill_init "$1" "$2"
reference="$DRILL_BUILD/tests/reading_screen_reference"
[ -x "$reference" ] || {
    echo "missing $reference"
    exit 1
}


read -r screen_width screen_height <<<"$(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')"

# The gestures below never take the hundredths below 0 or above 99, where "/" and "*" would
# move to the next millimetre's end instead of ten hundredths.

# check_verdict WHAT SETTING: "C" and "S", then the verdict names the setting (or is right
# when it equals the measurement); a key leaves it.
check_verdict() {
    local what=$1 setting=$2 expected
    e2e_keys c
    drill_wait 11 "CONFERMI \? \[S/N\]" || e2e_stop "$what: no question"
    e2e_keys s
    if [ "$setting" -eq "$DRILL_TARGET_HUNDREDTHS" ]; then
        expected="RISPOSTA ESATTA"
    else
        expected="LA RISPOSTA:$(drill_quote "$(drill_setting_text "$setting")")\$"
    fi
    drill_wait 14 "$expected" && e2e_pass "$what: the setting is $(drill_setting_text "$setting")"
}

drill_launch
drill_to_name || e2e_stop "no name entry"
drill_enter_name rossi || e2e_stop "no count choice"
drill_choose_count 10

# ---- In the window ----
drill_read_target 1 0 0 || e2e_stop "no reading 1"
start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
middle=$(pointer_thimble_middle "$start")
pointer_wheel 4 3
pointer_wheel 4 2 shift
pointer_wheel 5 1
pointer_wheel 4 10 spin
pointer_drag "$middle" 240 -15
pointer_drag "$middle" 240 9
pointer_drags_elsewhere
setting=$((start + 3 + 20 - 1 + 10 + 2 - 1))
pointer_settled || e2e_stop "the window's picture never settled"
"$reference" "$E2E_TMP/expected.png" 1 0 0 "$DRILL_TARGET_HUNDREDTHS" "$setting" ||
    e2e_stop "no reference picture"
differing=$(e2e_capture_equals "$DRILL_WINDOW" "$E2E_TMP/expected.png" 5)
e2e_check "window: the reading screen shows the micrometer at the setting ($differing pixels differ)" \
    test "$differing" = 0
check_verdict "window" "$setting"
right=0 wrong=1
[ "$setting" -eq "$DRILL_TARGET_HUNDREDTHS" ] && right=1 wrong=0

# ---- Full screen, stretched (2 x 2.93 window pixels a picture pixel) ----
e2e_keys alt+Return
e2e_wait_size "$DRILL_WINDOW" "$screen_width" "$screen_height" 10 || e2e_stop "no full screen"
pointer_present 0 0 "$screen_width" "$screen_height"
e2e_keys space
drill_read_target 2 "$right" "$wrong" || e2e_stop "no reading 2 in full screen"
start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
middle=$(pointer_thimble_middle "$start")
pointer_wheel 4 2 shift
pointer_wheel 5 1 shift
pointer_wheel 4 4
pointer_drag "$middle" 240 -21
pointer_drags_elsewhere
setting=$((start + 20 - 10 + 4 + 3))
pointer_settled || e2e_stop "the stretched picture never settled"
check_verdict "full screen, stretched" "$setting"
[ "$setting" -eq "$DRILL_TARGET_HUNDREDTHS" ] && right=$((right + 1)) || wrong=$((wrong + 1))

# ---- Full screen, proportional (2 x 2, black bars above and below) ----
e2e_keys alt+Return alt+Return
height=$((screen_width * 350 / 640))
pointer_present 0 $(((screen_height - height) / 2)) "$screen_width" "$height"
e2e_keys space
drill_read_target 3 "$right" "$wrong" || e2e_stop "no reading 3 in the proportional full screen"
start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
middle=$(pointer_thimble_middle "$start")
pointer_drag "$middle" 240 -27
pointer_drag "$middle" 240 8
pointer_wheel 4 1 shift
# Pressed on the bar above the picture, then moved down onto the thimble: nothing.
pointer_drag "$middle" -76 316
pointer_drags_elsewhere
setting=$((start + 4 - 1 + 10))
pointer_settled || e2e_stop "the proportional picture never settled"
check_verdict "full screen, proportional" "$setting"

"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 10 "window close"
e2e_finish
