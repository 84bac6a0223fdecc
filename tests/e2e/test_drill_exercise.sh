#!/usr/bin/env bash
# A whole exercise of 10 readings played on the real program under a private X server,
# with real key events: the screen is read back from screenshots into text with the 8x8
# glyphs, every measurement shown is set on the drawn micrometer (odd readings right, even
# readings one hundredth short), and the verdicts and the statistics are checked.
# Usage: test_drill_exercise.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
program="$1"
build_dir="$2"
reader="$build_dir/tests/screen_text"
source "$(dirname "$0")/lib.sh"
export LC_ALL=C  # the screen text holds code-page-437 bytes

e2e_start_xvfb
e2e_start "$E2E_TMP/program.out" "$program"
program_pid=$E2E_PID
window=$(e2e_find_window "$program_pid" Micrometro)
e2e_prepare_window "$window"

# The window's text rows, one per line.
screen() {
    e2e_capture "$window" "$E2E_TMP/screen.png"
    "$reader" "$E2E_TMP/screen.png"
}
row() { screen | sed -n "${1}p"; }
# wait_row ROW TEXT: waits up to 10 s until the row contains TEXT.
wait_row() {
    local tries=0
    until row "$1" | grep -qF -- "$2"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ]; then
            e2e_fail "row $1 never showed '$2'; screen was:"
            screen | sed 's/^/    |/'
            return 1
        fi
        sleep 0.2
    done
}

wait_row 23 "PER  TERMINARE PREMERE  F1"
e2e_check "window is 640x350 in mode 9" test "$(e2e_window_size "$window")" = "640 350"
e2e_keys space
wait_row 7 "NOME ALUNNO:"
e2e_keys r o s s i Return
wait_row 10 "CONFERMI ? [S/N]"
e2e_keys s
wait_row 9 "[ 10 ]     [ 20 ]"
e2e_keys S

right=0
wrong=0
for reading in $(seq 10); do
    wait_row 1 "MISURA N"
    wait_row 10 "MISURA DA IMPOSTARE:"
    shown=$(row 10 | sed 's/.*MISURA DA IMPOSTARE: *//')
    status=$(row 1)
    e2e_check "reading $reading: status line counts" \
        grep -qE "MISURA N.: $reading +RISPOSTE ESATTE: $right +RISPOSTE ERRATE: $wrong" <<<"$status"
    mm=${shown%%.*}
    fraction=${shown#*.}
    [ "$fraction" = "$shown" ] && fraction=0
    [ "${#fraction}" -eq 1 ] && fraction="${fraction}0"
    hundredths=$((10#$fraction))
    keys=()
    if [ $((reading % 2)) -eq 1 ]; then
        for _ in $(seq $((hundredths / 10))); do keys+=(asterisk); done
        for _ in $(seq $((hundredths % 10))); do keys+=(plus); done
    else
        keys+=(minus)  # one hundredth below the whole millimetres: always wrong
    fi
    [ "${#keys[@]}" -gt 0 ] && e2e_keys "${keys[@]}"
    e2e_keys c
    wait_row 11 "CONFERMI ? [S/N]"
    e2e_keys s
    if [ $((reading % 2)) -eq 1 ]; then
        wait_row 14 "***  RISPOSTA ESATTA !! ***"
        right=$((right + 1))
    else
        # The number text drops a zero before the point: 0.99 reads " .99".
        expected_answer="$((mm - 1)).99"
        [ "$mm" -eq 1 ] && expected_answer=".99"
        wait_row 14 "*** RISPOSTA ERRATA *** : LA MISURA E' $shown LA RISPOSTA: $expected_answer"
        wrong=$((wrong + 1))
    fi
    wait_row 16 "PREMI UN TASTO PER CONTINUARE..."
    e2e_keys space
done

wait_row 1 "*******************   STATISTICHE  *********************"
e2e_check "statistics count readings and errors" \
    grep -qF "NUMERO LETTURE: 10     NUMERO ERRORI: 5" <<<"$(row 3)"
e2e_check "statistics show the name" grep -qF "NOME:ROSSI" <<<"$(row 4)"
wait_row 7 "RISPOSTE ESATTE: risposta > misura"
e2e_keys n
wait_row 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO"

# Closing the window ends the program with status 0.
"$build_dir/tests/send_wm_delete" "$window" || true
if e2e_wait_exit "$program_pid" 5 && [ "$E2E_STATUS" -eq 0 ]; then
    e2e_pass "window close ends the program with status 0"
else
    e2e_fail "window close: status ${E2E_STATUS:-still running}"
fi
e2e_finish
