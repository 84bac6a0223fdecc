#!/usr/bin/env bash
# The Windows program's window under Wine: no maximise button, and maximised all the same
# (as Windows may do it, or another program), it comes back to the frame's size or shows
# the frame scaled to fit and centred, never a small picture in a corner of a large black
# window. On a screen set to 192 DPI (Wine's LogPixels) the program, which declares itself
# DPI-aware, shows the frame at twice its size with sharp pixels.
# Usage: test_window.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/../e2e/drill_lib.sh"
source "$here/wine_lib.sh"
wine_session || exit 1
wine_drill_init "$1/micrometro.exe" "$2"
window_tool=$(wine_program "$1/tests/windows/window_tool.exe")
title="$here/../data/title_mode9.png"



leave() {
    "$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
    drill_expect_exit 20 "$1"
}

# ---- Maximising ----
drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || e2e_stop "no title"
"$window_tool" style Micrometro 2>&1 | tr -d '\r' >"$E2E_TMP/style.txt"
e2e_check "the window has no maximise button ($(cat "$E2E_TMP/style.txt"))" \
    grep -qx "maximise button: no" "$E2E_TMP/style.txt"
"$window_tool" maximise Micrometro 2>&1 | tr -d '\r' >"$E2E_TMP/maximise.txt"
echo "    $(cat "$E2E_TMP/maximise.txt")"
sleep 3
size=$(e2e_window_size "$DRILL_WINDOW")
drill_steady_capture "$E2E_TMP/after.png"
if [ "$size" = "640 350" ]; then
    differing=$(compare -metric AE "$E2E_TMP/after.png" "$title" null: 2>&1)
    e2e_check "maximised, the window came back to 640x350 and shows the title ($differing pixels differ)" \
        test "$differing" = 0
else
    # Kept larger: the frame fills it, scaled and centred: its text reaches the middle.
    read -r width height <<<"$size"
    lit=$(convert "$E2E_TMP/after.png" -crop "$((width / 2))x$((height / 2))+$((width / 2))+$((height / 2))" \
        -format '%[fx:maxima.r > 0 ? 1 : 0]' info: 2>/dev/null || echo 0)
    e2e_check "maximised, the ${size} window shows the frame scaled across it, not in a corner" \
        test "$lit" = 1
fi
drill_expect_running "after the maximise"
leave "after the maximise"

# ---- 192 DPI ----
# A screen of its own, large enough for a window twice the frame's size and its borders
# (a 192 DPI laptop has 2560 or more pixels across), with a Wine prefix of its own set to
# 192 DPI, so that the session's prefix stays at 96 for the other tests.
dpi_display=$((100 + RANDOM % 800))
while [ -e "/tmp/.X$dpi_display-lock" ] || [ -e "/tmp/.X11-unix/X$dpi_display" ]; do
    dpi_display=$((dpi_display + 1))
done
Xvfb ":$dpi_display" -screen 0 2560x1600x24 -noreset -nolisten tcp >"$E2E_TMP/xvfb-dpi.log" 2>&1 &
dpi_xvfb=$!
E2E_PIDS+=("$dpi_xvfb")
# In a subshell of its own: the session's display and prefix stay the others' outside it.
failures_before=$E2E_FAILURES
(
    export DISPLAY=":$dpi_display"
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    export WINEPREFIX="$E2E_TMP/prefix-192"
    wine_copy_prefix "$(wine_prefix_template)" "$WINEPREFIX" || e2e_stop "no prefix for 192 DPI"
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f \
        >"$E2E_TMP/reg.log" 2>&1 || e2e_stop "LogPixels not set: $(cat "$E2E_TMP/reg.log")"
    drill_launch
    if e2e_wait_size "$DRILL_WINDOW" 1280 700 30; then
        e2e_pass "192 DPI: the window is 1280x700"
    else
        e2e_fail "192 DPI: the window is $(e2e_window_size "$DRILL_WINDOW"), expected 1280x700"
    fi
    convert "$title" -sample 200% "$E2E_TMP/title-twice.png"
    deadline=$((SECONDS + 20))
    while :; do
        drill_steady_capture "$E2E_TMP/twice.png"
        differing=$(compare -metric AE "$E2E_TMP/twice.png" "$E2E_TMP/title-twice.png" null: 2>&1)
        [ "$differing" = 0 ] || [ "$SECONDS" -ge "$deadline" ] && break
    done
    e2e_check "192 DPI: the title at twice its size, sharp ($differing pixels differ)" \
        test "$differing" = 0
    leave "at 192 DPI"
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    [ "$E2E_FAILURES" = "$failures_before" ]
) || E2E_FAILURES=$((E2E_FAILURES + 1))
e2e_finish
