#!/usr/bin/env bash
# Acceptance: three students in a row on one run of the drill, played with real keys.
# After each statistics page the title comes back and the name entry starts over; the
# counts start again with each exercise; the statistics lists show every reading. Each
# exercise counts its own list rows: after 50 wrong readings, the second exercise (40
# readings, 2 right) still shows its whole page at once, as the first one did.
# Usage: test_acceptance_students.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
drill_launch

# page_items FIRST LAST COUNT WHAT: the list items on rows FIRST..LAST, COUNT of them.
page_items() {
    drill_page_items "$1" "$2" >"$E2E_TMP/items"
    e2e_check "$4: $3 items listed (found $(wc -l <"$E2E_TMP/items"))" \
        test "$(wc -l <"$E2E_TMP/items")" -eq "$3"
}
items_squeezed() { printf '%s' "${DRILL_ITEMS[@]:$1:$2}" | drill_squeeze; }
question="^     STAMPARE I RISULTATI\?   \[S/N\]"
e2e_check "the window is 640x350 in mode 9" e2e_wait_size "$DRILL_WINDOW" 640 350 10

# 1. ROSSI: 50 readings, all wrong.
drill_to_name || e2e_stop "no name entry"
drill_enter_name rossi || e2e_stop "name not taken"
drill_choose_count 50
DRILL_ITEMS=()
drill_play_exercise 50 0 || e2e_stop "first exercise"
drill_wait 1 "STATISTICHE" 3 "^NUMERO LETTURE: 50     NUMERO ERRORI: 50\$" \
    4 "^                          NOME:ROSSI\$" 7 "RISPOSTE ESATTE: risposta > misura" \
    9 "RISPOSTE ERRATE: risposta > misura" any "$question" && e2e_pass "first statistics page"
e2e_check "first page has no right reading" test -z "$(drill_row 8)"
page_items 10 $(($(drill_find_row "$question") - 1)) 50 "first page, wrong list"
drill_check_items "first page, wrong list" wrong 0 "$E2E_TMP/items"
e2e_keys n

# 2. BIANCHI: the title again, an empty name entry, 40 readings of which the first 2 are
# right; the page lists all of them without waiting for a key.
drill_to_name && e2e_pass "title and an empty name entry for the second student" ||
    e2e_stop "no second name entry"
drill_enter_name bianchi || e2e_stop "second name not taken"
drill_choose_count 40
DRILL_ITEMS=()
drill_play_exercise 40 2 || e2e_stop "second exercise"
drill_wait 1 "STATISTICHE" 3 "^NUMERO LETTURE: 40     NUMERO ERRORI: 38\$" \
    4 "NOME:BIANCHI\$" 7 "RISPOSTE ESATTE: risposta > misura" \
    9 "RISPOSTE ERRATE: risposta > misura" any "$question" && e2e_pass "second statistics page"
page_items 8 8 2 "second page, right list"
drill_check_items "second page, right list" right 0 "$E2E_TMP/items"
page_items 10 $(($(drill_find_row "$question") - 1)) 38 "second page, wrong list"
drill_check_items "second page, wrong list" wrong 2 "$E2E_TMP/items"
e2e_keys n

# 3. VERDI, then "N" and NERI: the shorter name overwrites the start of the longer one.
drill_to_name || e2e_stop "no third name entry"
e2e_keys v e r d i Return
drill_wait 7 "^   NOME ALUNNO:VERDI\$" 10 "CONFERMI \? \[S/N\]" || e2e_stop "third name"
e2e_keys n n e r i Return
drill_wait 7 "^   NOME ALUNNO:NERII\$" || e2e_stop "the name entry did not start again"
# The old question still stands on row 10: give the new one time to drain the keys typed
# before it, which it does not take as an answer.
sleep 0.5
e2e_keys s
drill_wait 9 "\[ 10 \]" || e2e_stop "no count choice"
e2e_keys s
DRILL_ITEMS=()
drill_play_exercise 10 0 || e2e_stop "third exercise"
drill_wait 3 "^NUMERO LETTURE: 10     NUMERO ERRORI: 10\$" 4 "NOME:NERI\$" any "$question" &&
    e2e_pass "third page shown whole"
page_items 10 $(($(drill_find_row "$question") - 1)) 10 "third page, wrong list"
drill_check_items "third page, wrong list" wrong 0 "$E2E_TMP/items"
e2e_keys n
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" && e2e_pass "the title comes back"

"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 10 "window close at the title"
e2e_finish
