#!/usr/bin/env bash
# Acceptance: closing the drill's window, with a private CUPS server whose default printer
# is a PDF queue. Closed during a reading, the drill ends with status 0 and prints nothing;
# closed at the end prompt, it ends without waiting for the prompt's key.
# Closed in the ten seconds between "S" at the print question and the page's idle send,
# it ends with status 0 and the report is still printed: one PDF arrives, and it reads
# back as the statistics of the exercise played.
# Usage: test_acceptance_window_close.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
[ -x "$DRILL_BUILD/tests/e2e_page_text" ] || {
    echo "missing $DRILL_BUILD/tests/e2e_page_text"
    exit 1
}
drill_with_cups

close_window() { "$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"; }

# 1. During a reading, after a key of the setting.
drill_launch
drill_to_name || e2e_stop "no name entry"
drill_enter_name rossi || e2e_stop "no count choice"
drill_choose_count 10
drill_read_target 1 0 0 || e2e_stop "no reading"
e2e_keys asterisk
drill_read_target 1 0 0 || e2e_stop "no redraw"
close_window
drill_expect_exit 10 "window close during a reading"
e2e_check "nothing was printed" test -z "$(cups_pdfs)"

# 2. At the end prompt after F1 and "S": no key is needed.
drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || e2e_stop "no title"
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire" || e2e_stop "no exit question"
e2e_keys s
drill_wait 43 "^Press any key to continue\$" || e2e_stop "no end prompt"
close_window
drill_expect_exit 10 "window close at the end prompt"

# 3. During the print delay: 10 readings, 3 of them right, all watched; "S" prints.
drill_launch
drill_play_student verdi 10 3 1
drill_wait any "^     STAMPARE I RISULTATI\? +\[S/N\]" || e2e_stop "no print question"
answered_ms=$(date +%s%3N)
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after printing"
close_ms=$(date +%s%3N)
close_window
# The page is only sent by the idle flush ten seconds after the report's last line.
if [ $((close_ms - answered_ms)) -lt 8000 ]; then
    e2e_pass "window closed $((close_ms - answered_ms)) ms after \"S\", within the print delay"
else
    e2e_fail "window closed only $((close_ms - answered_ms)) ms after \"S\": the machine is too slow to tell the exit send from the idle send"
fi
drill_expect_exit 60 "window close during the print delay"
if cups_wait_pdfs 1 120; then
    e2e_pass "the report arrived at the printer"
else
    e2e_stop "no PDF arrived at the printer"
fi
e2e_check "exactly one PDF (was $(cups_pdfs | wc -l))" test "$(cups_pdfs | wc -l)" -eq 1
drill_check_printed_report "$(cups_pdfs | head -n 1)" VERDI ||
    e2e_stop "the PDF could not be read"
e2e_finish
