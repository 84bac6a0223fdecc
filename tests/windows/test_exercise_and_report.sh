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
source "$here/wine_lib.sh"
wine_drill_test "$1" "$2"

pdfs_before=$(cups_pdfs | wc -l)

drill_launch
drill_play_student verdi 10 3 1
drill_wait 1 "STATISTICHE" 3 "NUMERO LETTURE: 10     NUMERO ERRORI: 7" 4 "NOME:VERDI" &&
    e2e_pass "the statistics count 10 readings and 7 errors for VERDI"
drill_wait any "^     STAMPARE I RISULTATI\? +\[S/N\]" || e2e_stop "no print question"
right_row=$(drill_find_row "RISPOSTE ESATTE") && wrong_row=$(drill_find_row "RISPOSTE ERRATE")
drill_page_items $((right_row + 1)) $((wrong_row - 1)) >"$E2E_TMP/right.txt"
drill_check_items "the right readings on the screen" right 0 "$E2E_TMP/right.txt"
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after printing"
# The page goes out ten seconds after the report's last line.
if cups_wait_pdfs $((pdfs_before + 1)) 60; then
    e2e_pass "the report arrived at the printer as a PDF"
else
    e2e_stop "no PDF arrived at the printer"
fi
pdf=$(cups_pdfs | tail -n 1)
echo "printed: $(basename "$pdf")"
drill_check_printed_report "$pdf" VERDI || e2e_stop "the PDF could not be read"

drill_focus
drill_leave 10 "the end prompt"
e2e_finish
