#!/usr/bin/env bash
# Acceptance: three students in a row on one run of the drill, played with real keys.
# After each statistics page the title comes back and the name entry starts over; the
# counts start again with each exercise; the statistics lists show every reading. The
# count of list groups is kept over the whole run: 50 wrong readings bring it to 12, and
# in the second exercise (40 readings, 2 right) it reaches 20 at wrong item 32, where each
# of the items 32..35 waits for a key and starts again at row 7, column 1; past 20 the
# third exercise's page is shown without waiting.
# Usage: test_acceptance_students.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
drill_launch

stop() {
    e2e_fail "$1"
    e2e_finish
}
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
drill_to_name || stop "no name entry"
drill_enter_name rossi || stop "name not taken"
drill_choose_count 50
DRILL_ITEMS=()
drill_play_exercise 50 0 || stop "first exercise"
drill_wait 1 "STATISTICHE" 3 "^NUMERO LETTURE: 50     NUMERO ERRORI: 50\$" \
    4 "^                          NOME:ROSSI\$" 7 "RISPOSTE ESATTE: risposta > misura" \
    9 "RISPOSTE ERRATE: risposta > misura" any "$question" && e2e_pass "first statistics page"
e2e_check "first page has no right reading" test -z "$(drill_row 8)"
page_items 10 $(($(drill_find_row "$question") - 1)) 50 "first page, wrong list"
drill_check_items "first page, wrong list" wrong 0 "$E2E_TMP/items"
e2e_keys n

# 2. BIANCHI: the title again, an empty name entry, 40 readings of which the first 2 are
# right; readings 34..40 (wrong items 32..38) are watched one by one.
drill_to_name && e2e_pass "title and an empty name entry for the second student" ||
    stop "no second name entry"
drill_enter_name bianchi || stop "second name not taken"
drill_choose_count 40
DRILL_ITEMS=()
drill_play_exercise 40 2 34 || stop "second exercise"
drill_wait 1 "STATISTICHE" 3 "^NUMERO LETTURE: 40     NUMERO ERRORI: 38\$" \
    4 "NOME:BIANCHI\$" 9 "RISPOSTE ERRATE: risposta > misura" || stop "second statistics page"
drill_wait_count $'\xaf' 33 || stop "the second page did not stop at wrong item 32"
page_items 8 8 2 "second page, right list"
drill_check_items "second page, right list" right 0 "$E2E_TMP/items"
page_items 10 43 31 "second page, wrong list before the wait"
drill_check_items "second page, wrong list before the wait" wrong 2 "$E2E_TMP/items"
sleep 1 # the page must still be waiting
drill_read_screen
e2e_check "the page waits for a key at wrong item 32" \
    test "$(grep -o $'\xaf' "$DRILL_SCREEN" | wc -l)" -eq 33 -a -z "$(drill_find_row "$question")"
for item in 32 33 34; do
    e2e_keys space
    drill_wait 7 "^$(drill_quote "${DRILL_ITEMS[item + 1]}")" &&
        e2e_pass "wrong item $item written at row 7, column 1 after a key"
done
e2e_check "no print question while items wait" test -z "$(drill_find_row "$question")"
e2e_keys space
drill_wait 7 "^$(drill_quote "${DRILL_ITEMS[36]}")" 9 "$question" ||
    stop "the page did not go on after item 35"
items=$(items_squeezed 37 3)
e2e_check "items 36..38 follow on row 7 from column 15 without waiting" \
    test "$(drill_row 7 | cut -c15- | drill_squeeze | head -c "${#items}")" = "$items"
e2e_keys n

# 3. VERDI, then "N" and NERI: the shorter name overwrites the start of the longer one.
# Past 20 the page is shown whole without a key.
drill_to_name || stop "no third name entry"
e2e_keys v e r d i Return
drill_wait 7 "^   NOME ALUNNO:VERDI\$" 10 "CONFERMI \? \[S/N\]" || stop "third name"
e2e_keys n n e r i Return
drill_wait 7 "^   NOME ALUNNO:NERII\$" || stop "the name entry did not start again"
e2e_keys s
drill_wait 9 "\[ 10 \]" || stop "no count choice"
e2e_keys s
DRILL_ITEMS=()
drill_play_exercise 10 0 || stop "third exercise"
drill_wait 3 "^NUMERO LETTURE: 10     NUMERO ERRORI: 10\$" 4 "NOME:NERI\$" any "$question" &&
    e2e_pass "third page shown whole without a key"
page_items 10 $(($(drill_find_row "$question") - 1)) 10 "third page, wrong list"
drill_check_items "third page, wrong list" wrong 0 "$E2E_TMP/items"
e2e_keys n
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" && e2e_pass "the title comes back"

"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 10 "window close at the title"
e2e_finish
