#!/usr/bin/env bash
# The window is drawn only when its picture changes, so a part of it that another window
# covered must be drawn again when uncovered: on the drill's unchanging title screen, a
# window put over it and taken away leaves the same picture as before.
# Usage: test_window_expose.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
program="$1"
build_dir="$2"
reader="$build_dir/tests/screen_text"
source "$(dirname "$0")/lib.sh"
export LC_ALL=C

e2e_start_xvfb
e2e_start "$E2E_TMP/program.out" "$program"
pid=$E2E_PID
window=$(e2e_find_window "$pid" Micrometro) || { echo "FAIL: no window"; exit 1; }
e2e_prepare_window "$window"

pixels() {  # pixels FILE: the window's pixels as raw RGB
    e2e_capture "$window" "$E2E_TMP/capture.png"
    convert "$E2E_TMP/capture.png" "rgb:$1"
}
tries=0
title_shown() {
    e2e_capture "$window" "$E2E_TMP/title.png"
    "$reader" "$E2E_TMP/title.png" | grep -qF "PER  TERMINARE PREMERE  F1"
}
until title_shown; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || { e2e_fail "title screen never showed"; e2e_finish; }
    sleep 0.2
done
sleep 0.5
pixels "$E2E_TMP/before.rgb"

# A window over the drill's, then gone: the server leaves the uncovered part to the drill.
xmessage -geometry 500x300+40+20 -bg white "covering the drill" &
cover=$!
E2E_PIDS+=("$cover")
tries=0
until xdotool search --onlyvisible --pid "$cover" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || break
    sleep 0.1
done
sleep 0.3
kill "$cover"
wait "$cover" 2>/dev/null || true
sleep 0.5
pixels "$E2E_TMP/after.rgb"
e2e_check "uncovered window shows the same picture again" cmp -s "$E2E_TMP/before.rgb" "$E2E_TMP/after.rgb"

e2e_finish
