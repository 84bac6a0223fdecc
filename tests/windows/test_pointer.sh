#!/usr/bin/env bash
# The Windows program's wheel and thimble under Wine, with a real X pointer (xdotool):
# wheel notches (buttons 4 and 5, Shift held for one), a spin of ten notches, drags on the
# drawn thimble and elsewhere; the reading screen then equals the one drawn natively for
# the expected setting, pixel for pixel, and the verdict names that setting.
# Usage: test_pointer.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/../e2e/drill_lib.sh"
source "$here/../e2e/pointer_lib.sh"
source "$here/wine_lib.sh"
wine_session || exit 1
wine_drill_init "$1/micrometro.exe" "$2"


drill_launch
drill_to_name || e2e_stop "no name entry"
drill_enter_name rossi || e2e_stop "no count choice"
drill_choose_count 10
drill_read_target 1 0 0 || e2e_stop "no reading"
start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
middle=$(pointer_thimble_middle "$start")
pointer_wheel 4 3
pointer_wheel 4 1 shift
pointer_wheel 5 1
pointer_wheel 4 10 spin
pointer_drag "$middle" 240 -15
pointer_drag "$middle" 240 9
pointer_drags_elsewhere
setting=$((start + 3 + 10 - 1 + 10 + 2 - 1))
pointer_settled || e2e_stop "the picture never settled"
"$DRILL_BUILD/tests/reading_screen_reference" "$E2E_TMP/expected.png" 1 0 0 \
    "$DRILL_TARGET_HUNDREDTHS" "$setting" || e2e_stop "no reference picture"
differing=$(e2e_capture_equals "$DRILL_WINDOW" "$E2E_TMP/expected.png" 5)
e2e_check "the reading screen shows the micrometer at the setting ($differing pixels differ)" \
    test "$differing" = 0
e2e_keys c
drill_wait 11 "CONFERMI \? \[S/N\]" || e2e_stop "no question"
e2e_keys s
if [ "$setting" -eq "$DRILL_TARGET_HUNDREDTHS" ]; then
    drill_wait 14 "RISPOSTA ESATTA" && e2e_pass "the verdict: right"
else
    drill_wait 14 "LA RISPOSTA:$(drill_quote "$(drill_setting_text "$setting")")\$" &&
        e2e_pass "the verdict names the setting$(drill_setting_text "$setting")"
fi
"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 15 "window close"
e2e_finish
