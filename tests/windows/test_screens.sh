#!/usr/bin/env bash
# The Windows program's screens under Wine equal the Linux program's pixel for pixel: the
# title (also the stored picture), the name entry with a name typed, the count choice and
# the exit question are captured from the Linux program under the same X server, with the
# same keys; a reading, whose measurement is random, equals the drill's reading screen
# drawn natively (reading_screen_reference) for the measurement read off the window, before
# and after three "+" keys, and while paused after another window covered it. The native
# drawing is first checked against the Linux program's own reading screen.
# Usage: test_screens.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/wine_lib.sh"
wine_drill_test "$1" "$2"
windows_program=$DRILL_PROGRAM
linux_program="$2/micrometro"
references="$E2E_TMP/references"
mkdir -p "$references"



# The reading screen drawn natively for the measurement on the window and a setting.
reading_reference() { # FILE SETTING_HUNDREDTHS
    "$DRILL_BUILD/tests/reading_screen_reference" "$1" 1 0 0 "$DRILL_TARGET_HUNDREDTHS" "$2"
}

# equals WHAT PICTURE: the window shows PICTURE exactly, at its size, within 10 s (the
# pixel count alone would pass a larger window that holds the picture in a corner).
equals() {
    local capture="$E2E_TMP/capture.png" want got differing deadline=$((SECONDS + 10))
    want=$(identify -format '%wx%h' "$2")
    while :; do
        e2e_capture "$DRILL_WINDOW" "$capture"
        got=$(identify -format '%wx%h' "$capture")
        differing=$(compare -metric AE "$capture" "$2" null: 2>&1)
        [ "$got" = "$want" ] && [ "$differing" = 0 ] && break
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    e2e_check "$1 equals the reference pixel for pixel ($got, differing pixels: $differing)" \
        test "$got" = "$want" -a "$differing" = 0
}

# walk linux|windows: the same keys through the same screens; the Linux program's captures
# become the references the Windows program is compared with.
walk() {
    local kind=$1
    at() { # SCREEN
        if [ "$kind" = linux ]; then
            drill_steady_capture "$references/$1.png"
        else
            equals "$kind: the $1 screen" "$references/$1.png"
        fi
    }
    drill_launch
    drill_wait 23 "PER  TERMINARE PREMERE  F1" || e2e_stop "$kind: no title"
    equals "$kind: the title" "$here/../data/title_mode9.png"
    at title
    e2e_keys space
    drill_wait 7 "^   NOME ALUNNO:\$" || e2e_stop "$kind: no name entry"
    e2e_keys r o s s i Return
    drill_wait 7 "NOME ALUNNO:ROSSI" 10 "CONFERMI \? \[S/N\]" || e2e_stop "$kind: no name question"
    at name
    e2e_keys s
    drill_wait 9 "\[ 10 \]     \[ 20 \]" || e2e_stop "$kind: no count choice"
    at count
    e2e_keys s
    drill_read_target 1 0 0 || e2e_stop "$kind: no reading"
    local start=$((DRILL_TARGET_HUNDREDTHS / 100 * 100))
    reading_reference "$E2E_TMP/reading-$kind.png" "$start" || e2e_stop "no reading reference"
    equals "$kind: the reading of $DRILL_TARGET mm set at $((start / 100)) mm" \
        "$E2E_TMP/reading-$kind.png"
    e2e_keys plus plus plus
    reading_reference "$E2E_TMP/reading-$kind-3.png" $((start + 3)) ||
        e2e_stop "no reading reference"
    equals "$kind: the reading after three \"+\"" "$E2E_TMP/reading-$kind-3.png"
    if [ "$kind" = windows ]; then
        # Paused, the program draws nothing new: a picture lost under another window
        # comes back only through the window's paint message.
        e2e_keys Pause
        sleep 0.3
        xlogo -geometry 800x500+0+0 >/dev/null 2>&1 &
        local cover=$!
        sleep 1
        kill "$cover"
        wait "$cover" 2>/dev/null
        equals "$kind: paused, the picture uncovered again" "$E2E_TMP/reading-$kind-3.png"
        drill_focus
        e2e_keys x # ends the pause and nothing else
    fi
    e2e_keys F1
    drill_wait 4 "Vuoi VERAMENTE uscire" || e2e_stop "$kind: no exit question"
    at exit_question
    e2e_keys s
    drill_wait 43 "^Press any key to continue\$" || e2e_stop "$kind: no end prompt"
    e2e_keys space
    drill_expect_exit 10 "$kind: a key at the end prompt"
}

DRILL_PROGRAM=$linux_program
walk linux
DRILL_PROGRAM=$windows_program
walk windows
e2e_finish
