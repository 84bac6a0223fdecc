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
drill_init "$1" "$2"
reference="$DRILL_BUILD/tests/reading_screen_reference"
[ -x "$reference" ] || {
    echo "missing $reference"
    exit 1
}

stop() {
    e2e_fail "$1"
    e2e_finish
}

read -r screen_width screen_height <<<"$(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')"
# The presentation in force: the window rectangle the 640x350 picture fills, which the
# screen is read from (sampled back to 640x350) and the pointer is aimed at.
picture_left=0 picture_top=0 picture_width=640 picture_height=350
present() {
    picture_left=$1 picture_top=$2 picture_width=$3 picture_height=$4
}
drill_screen() {
    "$DRILL_BUILD/tests/window_text" "$DRILL_WINDOW" "$picture_left" "$picture_top" \
        "$picture_width" "$picture_height" 640 350
}
# window_x PICTURE_X, window_y PICTURE_Y: the window pixel showing that picture point.
window_x() { awk -v p="$1" -v l="$picture_left" -v w="$picture_width" 'BEGIN { printf "%d", l + p * w / 640 }'; }
window_y() { awk -v p="$1" -v t="$picture_top" -v h="$picture_height" 'BEGIN { printf "%d", t + p * h / 350 }'; }

# The picture has stopped changing (the waiting wheel and drag keys are all taken).
settled() {
    local last="" now same=0 deadline=$((SECONDS + DRILL_TIMEOUT))
    while [ "$same" -lt 4 ]; do
        now=$(xwd -id "$DRILL_WINDOW" -silent | md5sum)
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0 last=$now; fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# wheel BUTTON NOTCHES [shift]: notches of the wheel over the picture, ten a second, or
# all at once for a spin.
wheel() {
    local button=$1 notches=$2 delay=100
    [ "${3:-}" = spin ] && delay=1
    xdotool mousemove --sync "$(window_x 320)" "$(window_y 175)"
    if [ "${3:-}" = shift ]; then
        xdotool keydown shift click --repeat "$notches" --delay "$delay" "$button" keyup shift
    else
        xdotool click --repeat "$notches" --delay "$delay" "$button"
    fi
}
# drag PICTURE_X PICTURE_Y PICTURE_DY: the left button pressed there, moved in four
# moves by PICTURE_DY picture pixels (negative: up) and released.
drag() {
    local x y i
    x=$(window_x "$1")
    xdotool mousemove --sync "$x" "$(window_y "$2")" mousedown 1
    for i in 1 2 3 4; do
        y=$(window_y "$(awk -v y="$2" -v d="$3" -v i="$i" 'BEGIN { print y + d * i / 4 }')")
        xdotool mousemove --sync "$x" "$y"
        sleep 0.05
    done
    xdotool mouseup 1
}
# The thimble's middle on the picture for the setting in hundredths: its left edge moves
# 10 drawing units a millimetre and one a tenth (drawing units are 639/640 of a pixel).
thimble_middle() {
    local hundredths=$1
    echo $(((10 * (hundredths / 100) + (10 + hundredths % 100) / 10 + 50 + 170) * 639 / 640))
}
# Drags that must do nothing: on the status text, and on the sleeve's left end (the thimble
# never comes left of picture column 51).
drags_elsewhere() {
    drag 320 60 -60
    drag 20 300 -60
    drag 20 300 60
}

# The gestures below never take the hundredths below 0 or above 99, where "/" and "*" would
# move to the next millimetre's end instead of ten hundredths.

# check_verdict WHAT SETTING: "C" and "S", then the verdict names the setting (or is right
# when it equals the measurement); a key leaves it.
check_verdict() {
    local what=$1 setting=$2 expected
    e2e_keys c
    drill_wait 11 "CONFERMI \? \[S/N\]" || stop "$what: no question"
    e2e_keys s
    if [ "$setting" -eq "$DRILL_TARGET_HUNDREDTHS" ]; then
        expected="RISPOSTA ESATTA"
    else
        expected="LA RISPOSTA:$(drill_quote "$(drill_setting_text "$setting")")\$"
    fi
    drill_wait 14 "$expected" && e2e_pass "$what: the setting is $(drill_setting_text "$setting")"
}

drill_launch
drill_to_name || stop "no name entry"
drill_enter_name rossi || stop "no count choice"
drill_choose_count 10

# ---- In the window ----
drill_read_target 1 0 0 || stop "no reading 1"
start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
middle=$(thimble_middle "$start")
wheel 4 3
wheel 4 2 shift
wheel 5 1
wheel 4 10 spin
drag "$middle" 240 -15
drag "$middle" 240 9
drags_elsewhere
setting=$((start + 3 + 20 - 1 + 10 + 2 - 1))
settled || stop "the window's picture never settled"
"$reference" "$E2E_TMP/expected.png" 1 0 0 "$DRILL_TARGET_HUNDREDTHS" "$setting" ||
    stop "no reference picture"
differing=$(e2e_capture_equals "$DRILL_WINDOW" "$E2E_TMP/expected.png" 5)
e2e_check "window: the reading screen shows the micrometer at the setting ($differing pixels differ)" \
    test "$differing" = 0
check_verdict "window" "$setting"
right=0 wrong=1
[ "$setting" -eq "$DRILL_TARGET_HUNDREDTHS" ] && right=1 wrong=0

# ---- Full screen, stretched (2 x 2.93 window pixels a picture pixel) ----
e2e_keys alt+Return
e2e_wait_size "$DRILL_WINDOW" "$screen_width" "$screen_height" 10 || stop "no full screen"
present 0 0 "$screen_width" "$screen_height"
e2e_keys space
drill_read_target 2 "$right" "$wrong" || stop "no reading 2 in full screen"
start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
middle=$(thimble_middle "$start")
wheel 4 2 shift
wheel 5 1 shift
wheel 4 4
drag "$middle" 240 -21
drags_elsewhere
setting=$((start + 20 - 10 + 4 + 3))
settled || stop "the stretched picture never settled"
check_verdict "full screen, stretched" "$setting"
[ "$setting" -eq "$DRILL_TARGET_HUNDREDTHS" ] && right=$((right + 1)) || wrong=$((wrong + 1))

# ---- Full screen, proportional (2 x 2, black bars above and below) ----
e2e_keys alt+Return alt+Return
height=$((screen_width * 350 / 640))
present 0 $(((screen_height - height) / 2)) "$screen_width" "$height"
e2e_keys space
drill_read_target 3 "$right" "$wrong" || stop "no reading 3 in the proportional full screen"
start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
middle=$(thimble_middle "$start")
drag "$middle" 240 -27
drag "$middle" 240 8
wheel 4 1 shift
# Pressed on the bar above the picture, then moved down onto the thimble: nothing.
xdotool mousemove --sync "$(window_x "$middle")" 10 mousedown 1 \
    mousemove --sync "$(window_x "$middle")" "$(window_y 240)" mouseup 1
drags_elsewhere
setting=$((start + 4 - 1 + 10))
settled || stop "the proportional picture never settled"
check_verdict "full screen, proportional" "$setting"

"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 10 "window close"
e2e_finish
