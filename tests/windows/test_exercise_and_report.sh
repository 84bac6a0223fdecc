#!/usr/bin/env bash
# A whole exercise on the Windows program under Wine, played with real key events: ten
# readings, the first three set right, every measurement read off the window; the verdicts,
# the statistics and their lists; "S" at the print question sends the report through GDI
# to Wine's default printer, which is the private CUPS server's PDF queue. The PDF arrives
# and reads back as the statistics of the exercise played.
# Usage: test_exercise_and_report.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/../e2e/drill_lib.sh"
source "$here/wine_lib.sh"
wine_session || exit 1
wine_drill_init "$1/micrometro.exe" "$2"

stop() {
    e2e_fail "$1"
    e2e_finish
}
pdfs_before=$(cups_pdfs | wc -l)

drill_launch
drill_to_name || stop "no name entry"
drill_enter_name verdi || stop "no count choice"
drill_choose_count 10
DRILL_ITEMS=()
drill_play_exercise 10 3 1 || stop "exercise"
drill_wait 1 "STATISTICHE" 3 "NUMERO LETTURE: 10     NUMERO ERRORI: 7" 4 "NOME:VERDI" &&
    e2e_pass "the statistics count 10 readings and 7 errors for VERDI"
drill_wait any "^     STAMPARE I RISULTATI\? +\[S/N\]" || stop "no print question"
right_row=$(drill_find_row "RISPOSTE ESATTE") && wrong_row=$(drill_find_row "RISPOSTE ERRATE")
drill_page_items $((right_row + 1)) $((wrong_row - 1)) >"$E2E_TMP/right.txt"
drill_check_items "the right readings on the screen" right 0 "$E2E_TMP/right.txt"
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || stop "no title after printing"
# The page goes out ten seconds after the report's last line.
if cups_wait_pdfs $((pdfs_before + 1)) 60; then
    e2e_pass "the report arrived at the printer as a PDF"
else
    stop "no PDF arrived at the printer"
fi
pdf=$(cups_pdfs | tail -n 1)
echo "printed: $(basename "$pdf")"
drill_check_printed_report "$pdf" VERDI || stop "the PDF could not be read"

drill_focus
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire" || stop "no exit question"
e2e_keys s
drill_wait 43 "^Press any key to continue\$" || stop "no end prompt"
e2e_keys space
drill_expect_exit 10 "the end prompt"
e2e_finish
