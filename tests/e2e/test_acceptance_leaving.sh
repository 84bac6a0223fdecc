#!/usr/bin/env bash
# Acceptance: the drill leaves cleanly whatever ends it, and a stuck printer never holds
# it. With a private CUPS server whose default printer is a PDF queue:
# 1. a print server that accepted the connection and then stalls (the server stopped with
#    SIGSTOP): after "S" at the print question the window still answers keys at once,
#    and a close ends the program within 20 s; the page not sent is reported on stderr;
# 2. SIGTERM three seconds after "S": the program ends with status 0 and the report is
#    still printed;
# 3. the X server going away under the program: it ends within a few seconds, with
#    status 0, never a crash or a hang, and the report waiting for its send is printed.
# Usage: test_acceptance_leaving.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"
drill_with_cups


# Plays ten wrong readings fast, up to the print question.
to_print_question() {
    drill_launch
    drill_to_name || e2e_stop "no name entry"
    drill_enter_name "$1" || e2e_stop "no count choice"
    drill_choose_count 10
    drill_play_exercise 10 0 || e2e_stop "exercise"
    drill_wait any "^     STAMPARE I RISULTATI\? +\[S/N\]" || e2e_stop "no print question"
}

ms() { date +%s%3N; }

# 1. A stalled print server.
to_print_question stallo
kill -STOP "$CUPS_PID"
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after printing"
sleep 11 # the idle send has begun and waits on the stalled server
asked=$(ms)
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire" || e2e_stop "no exit question while the printer is stuck"
answered=$(($(ms) - asked))
if [ "$answered" -le 1000 ]; then
    e2e_pass "the window answered F1 in ${answered} ms while the printer was stuck"
else
    e2e_fail "the window took ${answered} ms to answer F1 while the printer was stuck"
fi
e2e_keys n
closed=$(ms)
"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 25 "close with a stuck printer"
ended=$(($(ms) - closed))
e2e_check "the program ended ${ended} ms after the close (at most 20 s)" test "$ended" -le 20000
e2e_check "the page not sent is reported with its reason" \
    grep -q "^micrometro: a page was not printed: " "$E2E_TMP/program.out"
kill -CONT "$CUPS_PID"
sleep 2
cups_pdfs | while read -r pdf; do rm -f "$pdf"; done

# 2. SIGTERM after "S".
to_print_question segnale
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after printing"
sleep 3
kill -TERM "$DRILL_PID"
drill_expect_exit 20 "SIGTERM during the print delay"
if cups_wait_pdfs 1 120; then
    e2e_pass "the report was printed after SIGTERM"
else
    e2e_fail "no PDF after SIGTERM"
fi
cups_pdfs | while read -r pdf; do rm -f "$pdf"; done

# 3. The X server goes away (last: the server does not come back).
to_print_question server
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after printing"
lost=$(ms)
kill -KILL "$E2E_XVFB_PID"
E2E_XVFB_PID=""
if e2e_wait_exit "$DRILL_PID" 20; then
    e2e_check "X server gone: status 0 (was $E2E_STATUS)" test "$E2E_STATUS" -eq 0
    gone=$(($(ms) - lost))
    e2e_check "X server gone: the program ended ${gone} ms later (at most 5 s)" \
        test "$gone" -le 5000
else
    e2e_fail "X server gone: the program still runs after 20 s"
    kill -KILL "$DRILL_PID" 2>/dev/null
fi
if cups_wait_pdfs 1 120; then
    e2e_pass "the report waiting for its send was printed"
else
    e2e_fail "no PDF after the X server went away"
fi
e2e_finish
