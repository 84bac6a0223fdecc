#!/usr/bin/env bash
# Acceptance: Alt+Enter steps the drill's window through its five presentations and back,
# on the title screen: full screen stretched sharp, stretched smooth, proportional sharp
# (black bars above and below the 640x350 picture), proportional smooth, and the window
# again at 640x350. Each is told from a capture of the window: its size, whether it has
# only the screen's two colours (sharp) or blended ones (smooth), whether the bands at top
# and bottom are black, and, for the sharp ones, the title read back from the picture
# sampled down to 640x350. The keys never reach the program: the title stays.
# Usage: test_acceptance_presentations.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
colours="$DRILL_BUILD/tests/window_colours"
[ -x "$colours" ] || {
    echo "missing $colours"
    exit 1
}

drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || {
    e2e_fail "no title"
    e2e_finish
}
cp "$DRILL_SCREEN" "$E2E_TMP/title.txt"
read -r screen_width screen_height <<<"$(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')"
# Where a 640x350 picture keeps its proportions on this screen: full width, centred (one
# row of rounding either way is left out of the bars).
picture_height=$((screen_width * 350 / 640))
picture_top=$(((screen_height - picture_height) / 2))

# black X Y W H: the rectangle of the window has no lit pixel.
black() { [ "$("$colours" "$DRILL_WINDOW" "$@" | cut -d' ' -f2)" = 0 ]; }
# reads_title [X Y W H]: the window (or the rectangle, sampled down to 640x350) reads as
# the title screen.
reads_title() {
    local size=()
    [ $# -eq 4 ] && size=(640 350)
    "$DRILL_BUILD/tests/window_text" "$DRILL_WINDOW" "$@" "${size[@]}" >"$E2E_TMP/read.txt" &&
        cmp -s "$E2E_TMP/read.txt" "$E2E_TMP/title.txt"
}
# The presentation as seen: "SIZE sharp|smooth bars|no-bars title|no-title".
seen() {
    local size sharp=smooth bars="no-bars" title="no-title" lower
    size=$(e2e_window_size "$DRILL_WINDOW" | tr ' ' x)
    [ "$("$colours" "$DRILL_WINDOW" | cut -d' ' -f1)" -le 2 ] && sharp=sharp
    if [ "$size" = "${screen_width}x$screen_height" ]; then
        lower=$((picture_top + picture_height + 1))
        if black 0 0 "$screen_width" $((picture_top - 1)) &&
            black 0 "$lower" "$screen_width" $((screen_height - lower)); then
            bars=bars
            [ "$sharp" = sharp ] &&
                reads_title 0 "$picture_top" "$screen_width" "$picture_height" && title=title
        else
            [ "$sharp" = sharp ] && reads_title 0 0 "$screen_width" "$screen_height" && title=title
        fi
    else
        reads_title && title=title
    fi
    echo "$size $sharp $bars $title"
}
# expect WHAT SEEN: waits up to 30 s for the presentation.
expect() {
    local what=$1 want=$2 got deadline=$((SECONDS + 30))
    while got=$(seen 2>/dev/null) && [ "$got" != "$want" ]; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.1
    done
    e2e_check "$what: $want (seen: $got)" test "$got" = "$want"
}

full="${screen_width}x$screen_height"
expect "windowed at the start" "640x350 sharp no-bars title"
e2e_keys alt+Return
expect "full screen, stretched, sharp" "$full sharp no-bars title"
e2e_keys alt+Return
expect "full screen, stretched, smooth" "$full smooth no-bars no-title"
e2e_keys alt+Return
expect "full screen, proportional, sharp" "$full sharp bars title"
e2e_keys alt+Return
expect "full screen, proportional, smooth" "$full smooth bars no-title"
e2e_keys alt+Return
expect "back in the window" "640x350 sharp no-bars title"
# The title still waits for its key: none of the five reached the program.
e2e_keys space
drill_wait 7 "^   NOME ALUNNO:\$" && e2e_pass "the title then takes its key"
e2e_finish
