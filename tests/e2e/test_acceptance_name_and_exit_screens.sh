#!/usr/bin/env bash
# Acceptance, real keys on the real drill: control keys typed in a name (Ctrl+L, Ctrl+C,
# Ctrl+V, Esc, Tab, an arrow) never enter it, so the statistics show the name with their
# header; a name of blanks only is refused. F1 then "N" gives back every screen exactly as
# it was before F1, compared picture for picture: the title, the name entry, the count
# choice, a reading, its confirmation question, a verdict and the statistics with their
# print question; the interrupted wait then takes the next key as before.
# Usage: test_acceptance_name_and_exit_screens.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"

stop() {
    e2e_fail "$1"
    e2e_finish
}

# WHAT: the window's picture now, F1, the question alone on the screen, "N", and the very
# same picture again.
exit_and_back() {
    local what=$1 before="$E2E_TMP/before.png" differing
    sleep 0.5 # the last key's frame is on the window
    e2e_capture "$DRILL_WINDOW" "$before"
    e2e_keys F1
    drill_wait 4 "^                       Vuoi VERAMENTE uscire\? \(\[S/N\]\$" ||
        stop "$what: no exit question"
    e2e_check "$what: the question stands on a cleared screen" \
        test "$(grep -c . "$DRILL_SCREEN")" -eq 1
    e2e_keys n
    if differing=$(e2e_capture_equals "$DRILL_WINDOW" "$before" 5); then
        e2e_pass "$what: \"N\" gives the screen back as it was"
    else
        e2e_fail "$what: after \"N\" $differing pixels differ from the screen before F1"
    fi
}

drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || stop "no title"
exit_and_back "title"
e2e_keys space
drill_wait 7 "^   NOME ALUNNO:\$" || stop "no name entry"

# Blanks only: Enter does nothing; then blanks taken back.
e2e_keys space space Return
sleep 0.5
drill_wait 7 "^   NOME ALUNNO:\$" 10 "^\$" &&
    e2e_pass "a name of blanks only: Enter does nothing"
e2e_keys BackSpace BackSpace

# Control keys between the letters.
e2e_keys a b ctrl+l ctrl+c ctrl+v Escape Tab Left c
drill_wait 7 "^   NOME ALUNNO:ABC\$" &&
    e2e_check "name: control keys add nothing and clear nothing" \
        test "$(grep -c . "$DRILL_SCREEN")" -eq 1
exit_and_back "name entry"
e2e_keys d Return
drill_wait 7 "^   NOME ALUNNO:ABCD\$" 10 "^ CONFERMI \? \[S/N\]" || stop "no name question"
exit_and_back "name question"
e2e_keys s
drill_wait 9 "\[ 10 \]" || stop "no count choice"
exit_and_back "count choice"
e2e_keys plus
drill_wait 10 "^                            \^\^\$" &&
    e2e_pass "count choice: \"+\" after \"N\" moves the marker"
e2e_keys minus s

drill_read_target 1 0 0 || stop "no reading"
e2e_keys minus
exit_and_back "reading"
e2e_keys c
drill_wait 11 "CONFERMI \? \[S/N\]" || stop "no reading question"
exit_and_back "reading question"
e2e_keys s
drill_wait any "LA MISURA E'" || stop "no verdict"
exit_and_back "verdict"
e2e_keys space
drill_play_exercise 10 0 11 2 || stop "exercise"
drill_wait any "^     STAMPARE I RISULTATI\? +\[S/N\]" || stop "no print question"
drill_wait 1 "STATISTICHE" 4 "^                          NOME:ABCD\$" &&
    e2e_pass "statistics: the header and the name as typed, without control characters"
exit_and_back "statistics and print question"
e2e_keys n
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" &&
    e2e_pass "print question: \"N\" after the exit question answers it"
e2e_finish
