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
page_text="$DRILL_BUILD/tests/e2e_page_text"

stop() {
    e2e_fail "$1"
    e2e_finish
}
# The newest PDF's first page as text rows (A4 without margins on this queue).
pdf_rows() {
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r300 -dFirstPage=1 -dLastPage=1 \
        -sOutputFile="$E2E_TMP/sheet.pgm" "$1" &&
        "$page_text" "$E2E_TMP/sheet.pgm" 21000 29700 0 0 0 0 | head -n 60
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
pdf_rows "$pdf" >"$E2E_TMP/sheet.txt" || stop "the PDF could not be read"
mapfile -t sheet <"$E2E_TMP/sheet.txt"
e2e_check "printed row 1 is the title" \
    test "${sheet[0]}" = "       *******************   STATISTICHE  *********************"
e2e_check "printed row 3 counts readings and errors" \
    test "${sheet[2]}" = "NUMERO LETTURE: 10     NUMERO ERRORI: 7"
e2e_check "printed row 4 has the name" test "${sheet[3]}" = "                          NOME:VERDI"
# The sheet reader knows only the printable ASCII glyphs: "»" and the glyph of 14 read
# as "?". The seventh wrong item runs past the 80th column onto row 11.
right=$(printf '%s' "${DRILL_ITEMS[@]:0:3}" | drill_squeeze | tr '\257' '?')
e2e_check "printed row 7 lists the right readings" \
    test "$(printf '%s' "${sheet[6]}" | drill_squeeze)" = "$right"
wrong=$(printf '\016%s' "${DRILL_ITEMS[@]:3:7}" | drill_squeeze | tr '\016\257' '??')
e2e_check "printed rows 9 to 11 list the wrong readings, each after the glyph of 14" \
    test "$(printf '%s' "${sheet[@]:8:3}" | drill_squeeze)" = "$wrong"
if [ "$E2E_FAILURES" -ne 0 ]; then sed 's/^/    |/' "$E2E_TMP/sheet.txt"; fi

drill_focus
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire" || stop "no exit question"
e2e_keys s
drill_wait 43 "^Press any key to continue\$" || stop "no end prompt"
e2e_keys space
drill_expect_exit 10 "the end prompt"
e2e_finish
