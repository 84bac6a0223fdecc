# Helpers for turning the drawn thimble with a real X pointer (xdotool) in the end-to-end
# tests. Source lib.sh and drill_lib.sh first. Points are given in the picture's own
# pixels (640x350) and aimed at the window rectangle the picture fills, which
# pointer_present sets (the whole 640x350 window at first).
#   pointer_present LEFT TOP WIDTH HEIGHT  where the picture is shown in the window; also
#                                          what drill_screen reads (sampled to 640x350)
#   pointer_wheel BUTTON NOTCHES [shift|spin]
#                                          notches of the wheel (button 4 up, 5 down) over
#                                          the picture, ten a second (spin: all at once),
#                                          with Shift held for "shift"
#   pointer_drag X Y DY                    the left button pressed at (X, Y), moved by DY
#                                          picture pixels (negative: up) in four moves and
#                                          released
#   pointer_thimble_middle HUNDREDTHS      picture column of the thimble's middle for a
#                                          setting (the thimble spans rows 140 to 339)
#   pointer_drags_elsewhere                drags on the status text and the sleeve
#   pointer_settled                        waits until the window's picture stops changing
#                                          (every waiting wheel and drag key taken)

POINTER_LEFT=0
POINTER_TOP=0
POINTER_WIDTH=640
POINTER_HEIGHT=350

pointer_present() {
    POINTER_LEFT=$1 POINTER_TOP=$2 POINTER_WIDTH=$3 POINTER_HEIGHT=$4
}

drill_screen() {
    "$DRILL_BUILD/tests/window_text" "$DRILL_WINDOW" "$POINTER_LEFT" "$POINTER_TOP" \
        "$POINTER_WIDTH" "$POINTER_HEIGHT" 640 350
}

# The window pixel showing a picture column or row.
pointer_window_x() {
    awk -v p="$1" -v l="$POINTER_LEFT" -v w="$POINTER_WIDTH" 'BEGIN { printf "%d", l + p * w / 640 }'
}
pointer_window_y() {
    awk -v p="$1" -v t="$POINTER_TOP" -v h="$POINTER_HEIGHT" 'BEGIN { printf "%d", t + p * h / 350 }'
}
# Without --sync, which waits for ever when the pointer is already there; the X server
# takes the events of successive xdotool runs in order anyway.
pointer_move() {
    xdotool mousemove --window "$DRILL_WINDOW" "$(pointer_window_x "$1")" "$(pointer_window_y "$2")"
}

pointer_wheel() {
    local button=$1 notches=$2 delay=100
    [ "${3:-}" = spin ] && delay=1
    pointer_move 320 175
    if [ "${3:-}" = shift ]; then
        xdotool keydown shift click --repeat "$notches" --delay "$delay" "$button" keyup shift
    else
        xdotool click --repeat "$notches" --delay "$delay" "$button"
    fi
}

pointer_drag() {
    local i
    pointer_move "$1" "$2"
    xdotool mousedown 1
    for i in 1 2 3 4; do
        pointer_move "$1" "$(awk -v y="$2" -v d="$3" -v i="$i" 'BEGIN { print y + d * i / 4 }')"
        sleep 0.05
    done
    xdotool mouseup 1
}

# The thimble's left edge moves 10 drawing units a millimetre and one a tenth from 50;
# its body's middle is 170 units further (drawing units are 639/640 of a pixel).
pointer_thimble_middle() {
    local hundredths=$1
    echo $(((10 * (hundredths / 100) + (10 + hundredths % 100) / 10 + 50 + 170) * 639 / 640))
}

# The thimble never comes left of picture column 51 nor above row 140.
pointer_drags_elsewhere() {
    pointer_drag 320 60 -60
    pointer_drag 20 300 -60
    pointer_drag 20 300 60
}

pointer_settled() {
    local last="" now same=0 deadline=$((SECONDS + DRILL_TIMEOUT))
    while [ "$same" -lt 4 ]; do
        now=$(xwd -id "$DRILL_WINDOW" -silent | md5sum)
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0 last=$now; fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
