#!/usr/bin/env bash
# Acceptance: the exit question (F1) on the real drill with real keys. From the title, the
# name entry, a reading and the print question, "N" goes back to the interrupted wait
# (with its screen back, test_acceptance_name_and_exit_screens.sh compares the pictures;
# the next key acts there as it would have); "S" shows
# "Press any key to continue" on the last row, and one key then ends the program with
# status 0 (tried from the title and from a reading). F1 pressed three times asks three
# times.
# Usage: test_acceptance_exit_question.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"

stop() {
    e2e_fail "$1"
    e2e_finish
}
exit_question() { # WHAT: waits for the exit question alone on the screen
    drill_wait 4 "^                       Vuoi VERAMENTE uscire\? \(\[S/N\]\$" &&
        e2e_check "$1: the exit question is shown on a cleared screen" \
            test "$(grep -c . "$DRILL_SCREEN")" -eq 1
}
# "S", then the prompt on the last row; the program waits for one more key.
end_with_key() {
    local what=$1 answer=$2
    e2e_keys "$answer"
    drill_wait 43 "^Press any key to continue\$" 4 "Vuoi VERAMENTE uscire" ||
        stop "$what: no end prompt"
    drill_expect_running "$what: after \"$answer\" with the prompt shown"
    e2e_keys space
    drill_expect_exit 10 "$what: a key at the end prompt"
}

# Run 1: "N" from four states, then "S" from the title.
drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || stop "no title"
# Three F1 presses ask three times; after the third "N" the title's wait takes the next
# key and leads to an empty name entry (a key taken too early would stand in the name).
e2e_keys F1 F1 F1
exit_question "title"
e2e_keys n n n x
drill_wait 7 "^   NOME ALUNNO:\$" && e2e_pass "title: \"N\" returns to the title's wait"
# Name entry: A, B, then F1 and "N": the name screen is back; then C: the name goes on as
# ABC.
e2e_keys a b
drill_wait 7 "NOME ALUNNO:AB\$" || stop "name entry"
e2e_keys F1
exit_question "name entry"
e2e_keys n
drill_wait 7 "^   NOME ALUNNO:AB\$" &&
    e2e_check "name entry: \"N\" gives the name screen back" \
        test "$(grep -c . "$DRILL_SCREEN")" -eq 1
e2e_keys c Return
drill_wait 7 "^   NOME ALUNNO:ABC\$" 10 "^ CONFERMI \? \[S/N\]" 4 "^\$" &&
    e2e_pass "name entry: the name goes on where it was"
e2e_keys s
drill_wait 9 "\[ 10 \]" || stop "no count choice"
e2e_keys s
# A reading: F1 and "N", then "-": the setting goes on from the starting millimetres.
drill_read_target 1 0 0 || stop "no reading"
e2e_keys F1
exit_question "reading"
e2e_keys n minus
drill_read_target 1 0 0 && e2e_pass "reading: \"N\" returns and the next key redraws the reading"
whole=$((DRILL_TARGET_HUNDREDTHS / 100))
e2e_keys c s
drill_wait 14 "LA MISURA E' $(drill_quote "$DRILL_TARGET") LA RISPOSTA:$(drill_quote "$(drill_setting_text $((whole * 100 - 1)))")\$" &&
    e2e_pass "reading: the setting went on from where it was"
e2e_keys space
drill_play_exercise 10 0 11 2 || stop "exercise"
# The print question: F1 and "N", then a key it ignores, then "N" answers it.
drill_wait any "^     STAMPARE I RISULTATI\? +\[S/N\]" || stop "no print question"
e2e_keys F1
exit_question "print question"
e2e_keys n x n
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" &&
    e2e_pass "print question: \"N\" returns and the print question still takes \"N\""
e2e_keys F1
exit_question "title again"
end_with_key "title" s

# Run 2: "S" (upper case) from a reading.
drill_launch
drill_to_name || stop "run 2: no name entry"
drill_enter_name bruno || stop "run 2: no count choice"
drill_choose_count 10
drill_read_target 1 0 0 || stop "run 2: no reading"
e2e_keys F1
exit_question "run 2, reading"
end_with_key "reading" S
e2e_finish
