#!/usr/bin/env bash
# The window as a Linux desktop sees it: its title, its class (WM_CLASS), which the
# desktop entry's StartupWMClass names, and on a scaled screen (Xft.dpi 192, or GDK_SCALE=2) the frame
# shown at twice its size with sharp pixels, the window snapping back to that size; at
# 144 DPI twice as well (a scaling between two whole factors asks for the larger), at 288
# DPI the largest factor that still fits this 1280x1024 screen.
# Usage: test_window_scaling.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
title="$(dirname "$0")/../data/title_mode9.png"
command -v xrdb >/dev/null || {
    echo "missing xrdb (x11-xserver-utils)"
    exit 1
}


# Starts the drill with the screen set up as asked (xrdb resources, environment) and
# waits for its title at the size expected.
start_at() { # WHAT WIDTH HEIGHT [VARIABLE=VALUE...]
    local what=$1 width=$2 height=$3
    shift 3
    e2e_start "$E2E_TMP/program.out" env "$@" "$DRILL_PROGRAM"
    DRILL_PID=$E2E_PID
    DRILL_WINDOW=$(e2e_find_window "$DRILL_PID" Micrometro) || {
        e2e_fail "$what: the window did not appear"
        return 1
    }
    e2e_prepare_window "$DRILL_WINDOW"
    if e2e_wait_size "$DRILL_WINDOW" "$width" "$height" 15; then
        e2e_pass "$what: the window is ${width}x$height"
    else
        e2e_fail "$what: the window is $(e2e_window_size "$DRILL_WINDOW"), expected ${width}x$height"
        return 1
    fi
}

stop_drill() {
    "$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
    drill_expect_exit 15 "closing the window"
}

# ---- An ordinary screen: the class, and the frame at its own size ----
start_at "96 DPI" 640 350 || e2e_finish
class=$(xprop -id "$DRILL_WINDOW" WM_CLASS 2>/dev/null)
e2e_check "the window's class is micrometro ($class)" \
    test "$class" = 'WM_CLASS(STRING) = "micrometro", "micrometro"'
e2e_check "the window is titled Micrometro from the start" \
    test "$(xdotool getwindowname "$DRILL_WINDOW")" = "Micrometro"
e2e_check "the desktop entry names that class" \
    grep -qx 'StartupWMClass=micrometro' "$(dirname "$0")/../../packaging/micrometro.desktop"
e2e_capture_equals "$DRILL_WINDOW" "$title" 10 >/dev/null &&
    e2e_pass "96 DPI: the title pixel for pixel" || e2e_fail "96 DPI: the title differs"
stop_drill

# ---- Xft.dpi 192: twice the size, every frame pixel a sharp 2x2 square ----
echo "Xft.dpi: 192" | xrdb -merge
start_at "Xft.dpi 192" 1280 700 || e2e_finish
drill_steady_capture "$E2E_TMP/twice.png"
convert "$title" -sample 200% "$E2E_TMP/title-twice.png"
differing=$(compare -metric AE "$E2E_TMP/twice.png" "$E2E_TMP/title-twice.png" null: 2>&1)
e2e_check "Xft.dpi 192: the title at twice its size, sharp ($differing pixels differ)" \
    test "$differing" = 0
# Dragged to another size, the window comes back to twice the frame.
xdotool windowsize "$DRILL_WINDOW" 900 500
sleep 0.5
e2e_wait_size "$DRILL_WINDOW" 1280 700 10 &&
    e2e_pass "Xft.dpi 192: resized by hand, the window snaps back to 1280x700" ||
    e2e_fail "Xft.dpi 192: resized by hand, the window stays $(e2e_window_size "$DRILL_WINDOW")"
# The drill runs as ever at that size: a key goes through (the name entry).
e2e_keys space
sleep 1
drill_steady_capture "$E2E_TMP/name.png"
convert "$E2E_TMP/name.png" -sample 50% "$E2E_TMP/name-once.png"
convert "$E2E_TMP/name-once.png" -sample 200% "$E2E_TMP/name-again.png"
differing=$(compare -metric AE "$E2E_TMP/name.png" "$E2E_TMP/name-again.png" null: 2>&1)
e2e_check "Xft.dpi 192: the next screen is sharp too ($differing pixels differ)" test "$differing" = 0
e2e_check "Xft.dpi 192: and is the name entry" \
    test "$(compare -metric AE "$E2E_TMP/name-once.png" "$title" null: 2>&1)" != 0
stop_drill

# ---- A scaling between whole factors, and one too large for the screen ----
echo "Xft.dpi: 144" | xrdb -merge
start_at "Xft.dpi 144" 1280 700 && stop_drill
echo "Xft.dpi: 288" | xrdb -merge
start_at "Xft.dpi 288 on a 1280x1024 screen" 1280 700 && stop_drill

# ---- GDK_SCALE=2 alone ----
xrdb -remove
start_at "GDK_SCALE=2" 1280 700 GDK_SCALE=2 && stop_drill
e2e_finish
