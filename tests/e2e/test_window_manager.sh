#!/usr/bin/env bash
# Under a real window manager (openbox), which refuses a new size while a window is
# maximised: the drill's window, maximised by the user, comes back to the frame's size
# (or, where the window manager keeps it larger, shows the frame scaled to fit and
# centred), never a small picture in the corner of a large black window.
# Usage: test_window_manager.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
command -v openbox >/dev/null && command -v wmctrl >/dev/null || {
    echo "missing openbox or wmctrl"
    exit 1
}
e2e_start "$E2E_TMP/openbox.out" openbox --sm-disable
for i in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done

drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || { e2e_fail "no title"; e2e_finish; }
e2e_capture "$DRILL_WINDOW" "$E2E_TMP/title.png"
wmctrl -i -r "$DRILL_WINDOW" -b add,maximized_vert,maximized_horz
sleep 3

size=$(e2e_window_size "$DRILL_WINDOW")
e2e_capture "$DRILL_WINDOW" "$E2E_TMP/after.png"
if [ "$size" = "640 350" ]; then
    differing=$(compare -metric AE "$E2E_TMP/after.png" "$E2E_TMP/title.png" null: 2>&1 || true)
    e2e_check "the window came back to 640x350 and shows the title as before (differing: $differing)" \
        test "$differing" = "0"
else
    # Kept larger: the frame fills it, scaled and centred: its text reaches the middle.
    read -r width height <<<"$size"
    lit=$(convert "$E2E_TMP/after.png" -crop "$((width / 2))x$((height / 2))+$((width / 2))+$((height / 2))" \
        -format '%[fx:maxima.r > 0 ? 1 : 0]' info: 2>/dev/null || echo 0)
    e2e_check "the ${size} window shows the frame scaled across it, not in a corner" test "$lit" = 1
fi
drill_expect_running "after the maximise"
e2e_finish
