#!/usr/bin/env bash
# Acceptance: what the drill keeps for the teacher, played with real keys and a private
# data folder chosen on the command line (over MICROMETRO_DATA_DIR).
# 1. No printing service at all: two students in a row, each a whole exercise, each report
#    printed. risultati.csv holds exactly their readings, with the measurements read off
#    the reading screens, the settings played and the verdicts the screens gave; each
#    report is kept in stampe/ under its student's name, equal pixel for pixel to the page
#    the runtime composes for those readings (tests/e2e/tools/report_page_reference).
# 2. A private CUPS server with a PDF queue: the PDF and the kept copy hold the same page,
#    and the job carries the title "Micrometro - NAME".
# Usage: test_acceptance_records.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
REFERENCE="$DRILL_BUILD/tests/report_page_reference"
PAGE_TEXT="$DRILL_BUILD/tests/e2e_page_text"
for tool in "$REFERENCE" "$PAGE_TEXT"; do [ -x "$tool" ] || { echo "missing $tool"; exit 1; }; done

question="^     STAMPARE I RISULTATI\?   \[S/N\]"

# play_student NAME EXERCISE PATTERN PRINT: a whole exercise of ten readings, R right and
# W wrong in the order of PATTERN, then S or N at the print question. Appends the rows the
# results file must hold to EXPECTED_ROWS and the report's items to REPORT_ITEMS.
EXPECTED_ROWS=()
REPORT_ITEMS=()
play_student() {
    local name=$1 exercise=$2 pattern=$3 print=$4 n right=0 wrong=0 setting verdict kind
    local upper=${name^^}
    drill_to_name || e2e_stop "$upper: no name entry"
    drill_enter_name "$name" || e2e_stop "$upper: name not taken"
    drill_choose_count 10
    DRILL_ITEMS=()
    REPORT_ITEMS=()
    for n in $(seq 1 10); do
        drill_read_target "$n" "$right" "$wrong" || e2e_stop "$upper: reading $n"
        kind=${pattern:n-1:1}
        if [ "$kind" = R ]; then
            setting=$DRILL_TARGET_HUNDREDTHS verdict=ESATTA
            right=$((right + 1))
            drill_play_reading right || e2e_stop "$upper: reading $n"
        else
            setting=$((DRILL_TARGET_HUNDREDTHS - DRILL_TARGET_HUNDREDTHS % 100 - 1)) verdict=ERRATA
            wrong=$((wrong + 1))
            drill_play_reading wrong || e2e_stop "$upper: reading $n"
        fi
        EXPECTED_ROWS+=("$upper;$exercise;10;$n;$(comma "$DRILL_TARGET_HUNDREDTHS");$(comma "$setting");$verdict;NESSUNO;$(error_parts "$DRILL_TARGET_HUNDREDTHS" "$setting");IMPOSTARE")
        REPORT_ITEMS+=("$kind:$setting:$DRILL_TARGET_HUNDREDTHS")
    done
    drill_wait 3 "^NUMERO LETTURE: 10     NUMERO ERRORI: $wrong\$" 4 "NOME:$upper\$" \
        any "$question" && e2e_pass "$upper: statistics page with $wrong errors"
    # The lists the page shows are the readings played (and so the rows expected).
    local wrong_header
    wrong_header=$(drill_find_row "RISPOSTE ERRATE: risposta > misura")
    drill_page_items 8 $((wrong_header - 1)) >"$E2E_TMP/items"
    local right_items=()
    for n in $(seq 0 9); do [ "${pattern:n:1}" = R ] && right_items+=("${DRILL_ITEMS[n]}"); done
    e2e_check "$upper: right list as played" test "$(tr -d ' \n' <"$E2E_TMP/items")" = \
        "$(printf '%s' "${right_items[@]}" | drill_squeeze)"
    e2e_keys "${print,,}"
}

# rows_of CSV: its rows without date and time, after checking the byte-order mark, the
# header and that every row starts with a date of the test's run (it may pass midnight)
# and a time.
START_DATE=$(date +%F)
rows_of() {
    local csv=$1 today
    today="($START_DATE|$(date +%F))"
    head -c 3 "$csv" | od -An -tx1 | tr -d ' \n' | grep -qx efbbbf || e2e_fail "no byte-order mark"
    [ "$(head -n 1 "$csv" | tail -c +4)" = $'Data;Ora;Alunno;Esercizio;Letture;Lettura;Misura da impostare (mm);Impostazione (mm);Esito;Aiuto;Errore;Compito\r' ] ||
        e2e_fail "header row: $(head -n 1 "$csv")"
    tail -n +2 "$csv" | tr -d '\r' | while IFS= read -r line; do
        [[ $line =~ ^$today\;[0-9]{2}:[0-9]{2}:[0-9]{2}\;(.*)$ ]] && echo "${BASH_REMATCH[2]}" ||
            echo "?$line"
    done
}

# ---- 1. No printing service ----
export CUPS_SERVER="$E2E_TMP/no-printing-service.sock"
data="$E2E_TMP/dati di classe"
environment_data="$MICROMETRO_DATA_DIR"
drill_launch --data-dir "$data"
e2e_check "nothing is made before it is needed" test ! -e "$data"

play_student rossi 1 RRWRWWRWRR S
rossi_items=("${REPORT_ITEMS[@]}")
# The page goes out ten seconds after the report's last line; a report printed before
# then would share its page.
for i in $(seq 300); do
    [ -n "$(find "$data/stampe" -name '*.png' 2>/dev/null)" ] && break
    sleep 0.1
done
play_student bianchi 2 WRRRRWWWWR S
bianchi_items=("${REPORT_ITEMS[@]}")
all_rows=("${EXPECTED_ROWS[@]}")
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after the second student"
drill_leave 30 "leaving after two students"

rows_of "$data/risultati.csv" >"$E2E_TMP/rows"
printf '%s\n' "${all_rows[@]}" >"$E2E_TMP/expected-rows"
if diff "$E2E_TMP/expected-rows" "$E2E_TMP/rows" >"$E2E_TMP/rows.diff"; then
    e2e_pass "risultati.csv: the 20 readings as played, in order"
else
    e2e_fail "risultati.csv differs from the readings played:"
    sed 's/^/    |/' "$E2E_TMP/rows.diff"
fi
e2e_check "the environment's folder was not used" test ! -e "$environment_data"

# kept_page STUDENT: the one kept copy named after the student.
kept_page() {
    find "$data/stampe" -name "*_$1.png" | grep -E "/[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_$1\.png$"
}
e2e_check "two copies kept in stampe/" test "$(find "$data/stampe" -type f | wc -l)" -eq 2
for student in ROSSI BIANCHI; do
    kept=$(kept_page "$student")
    if [ "$(echo "$kept" | grep -c .)" -ne 1 ]; then
        e2e_fail "$student: kept copies: '$kept'"
        continue
    fi
    if [ "$student" = ROSSI ]; then items=("${rossi_items[@]}"); else items=("${bianchi_items[@]}"); fi
    "$REFERENCE" "$E2E_TMP/reference-$student.png" "$student" 10 "${items[@]}" \
        2>"$E2E_TMP/reference.err" ||
        { e2e_fail "$student: no reference page"; continue; }
    differing=$(compare -metric AE "$kept" "$E2E_TMP/reference-$student.png" null: 2>&1 || true)
    e2e_check "$student: the kept page is the report, pixel for pixel ($differing pixels differ)" \
        test "$differing" = 0
done
grep -q "^micrometro: results and printed pages are not kept" "$E2E_TMP/program.out" &&
    e2e_fail "the data folder was said to fail: $(grep '^micrometro:' "$E2E_TMP/program.out")"

# ---- 2. A PDF printer ----
unset CUPS_SERVER
drill_with_cups
data="$E2E_TMP/dati-pdf"
EXPECTED_ROWS=()
drill_launch --data-dir="$data"
play_student verdi 1 WWRRWRWRWW S
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after the report"
# The page goes out ten seconds after the report's last line.
cups_wait_pdfs 1 90 || e2e_stop "no PDF arrived"
pdf=$(cups_pdfs | head -n 1)
kept=$(kept_page VERDI)
[ -n "$kept" ] || e2e_stop "no kept copy of the printed report"
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r300 -sOutputFile="$E2E_TMP/sheet.pgm" "$pdf" ||
    e2e_stop "the PDF cannot be rendered"
"$PAGE_TEXT" "$E2E_TMP/sheet.pgm" 21000 29700 0 0 0 0 --all-glyphs | head -n 60 >"$E2E_TMP/pdf.txt"
# The kept copy read the same way, as a sheet the page's own size (5419 x 8128 hundredths
# of a millimetre are 640 x 960 pixels at 300 dpi).
convert "$kept" -colorspace gray "pgm:$E2E_TMP/kept.pgm" || e2e_stop "the kept copy cannot be read"
"$PAGE_TEXT" "$E2E_TMP/kept.pgm" 5419 8128 0 0 0 0 --all-glyphs | head -n 60 >"$E2E_TMP/kept.txt"
e2e_check "the report is on the sheet: $(sed -n 4p "$E2E_TMP/pdf.txt")" \
    grep -qx "                          NOME:VERDI" "$E2E_TMP/pdf.txt"
if diff "$E2E_TMP/pdf.txt" "$E2E_TMP/kept.txt" >"$E2E_TMP/page.diff"; then
    e2e_pass "the PDF and the kept copy hold the same page"
else
    e2e_fail "the PDF and the kept copy differ:"
    sed 's/^/    |/' "$E2E_TMP/page.diff"
fi
e2e_check "the job is titled after the student" grep -qF "Micrometro - VERDI" "$CUPS_DIR/log/page_log"
rows_of "$data/risultati.csv" | tr '\n' '|' >"$E2E_TMP/rows"
printf '%s|' "${EXPECTED_ROWS[@]}" >"$E2E_TMP/expected-rows"
e2e_check "risultati.csv of the second run: its ten readings" cmp -s "$E2E_TMP/rows" "$E2E_TMP/expected-rows"
"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 30 "window close at the title"
e2e_finish
