#!/usr/bin/env bash
# A data folder the drill may not make (in a read-only folder; root runs the drill as
# nobody, since root may write anywhere): a whole exercise plays and its report is printed
# as ever; one line on standard error and, once, the runtime's "Alert" box in Italian say
# why nothing is kept, and the drill goes on while the box is open.
# Usage: test_records_unwritable.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"

stop() {
    e2e_fail "$1"
    e2e_finish
}
export CUPS_SERVER="$E2E_TMP/no-printing-service.sock"
chmod 711 "$E2E_TMP"
mkdir "$E2E_TMP/sola lettura"
chmod 555 "$E2E_TMP/sola lettura"
data="$E2E_TMP/sola lettura/Micrometro"
if [ "$(id -u)" = 0 ]; then
    program=$DRILL_PROGRAM
    DRILL_PROGRAM=setpriv
    drill_launch --reuid=65534 --regid=65534 --clear-groups "$program" --data-dir "$data"
else
    drill_launch --data-dir "$data"
fi

drill_to_name || stop "no name entry"
drill_enter_name neri || stop "name not taken"
drill_choose_count 10
drill_play_exercise 10 3 1 || stop "exercise"
drill_wait 3 "^NUMERO LETTURE: 10     NUMERO ERRORI: 7\$" 4 "NOME:NERI\$" \
    any "^     STAMPARE I RISULTATI\?   \[S/N\]" && e2e_pass "statistics page as ever"

# The rows of the exercise cannot be written: the box says so, naming the folder and the
# reason (its texts are Latin-1, the boxes' font's).
box=$(drill_find_box Alert 20) || stop "no Alert box"
"$DRILL_BUILD/tests/box_text" "$box" \
    "I risultati e le pagine stampate non vengono salvati: non si pu"$'\xf2'" creare la cartella $data (Permission denied)." \
    "L'esercitazione continua. Un'altra cartella si sceglie con --data-dir CARTELLA o con MICROMETRO_DATA_DIR." \
    >"$E2E_TMP/box.txt" 2>&1
e2e_check "the Alert box names the folder and the reason" test $? -eq 0
sed 's/^/    /' "$E2E_TMP/box.txt"
# The drill does not wait for the box: the report is printed and the title comes back
# while the box is still open.
drill_focus
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" && e2e_pass "the title comes back"
e2e_check "the box is still open" test -n "$(xdotool search --onlyvisible --name '^Alert$' 2>/dev/null)"
timeout 5 xdotool windowfocus --sync "$box" >/dev/null 2>&1 || true
e2e_keys Return
for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^Alert$' 2>/dev/null)" ] && break
    sleep 0.1
done
e2e_check "Enter closed the box" test -z "$(xdotool search --onlyvisible --name '^Alert$' 2>/dev/null)"
drill_focus
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire" || stop "no exit question"
e2e_keys s
drill_wait any "Press any key to continue" || stop "no end prompt"
e2e_keys space
drill_expect_exit 30 "leaving"

said=$(grep '^micrometro: results and printed pages are not kept' "$E2E_TMP/program.out")
e2e_check "one line says why: $said" test "$(echo "$said" | grep -c .)" -eq 1
e2e_check "it names the folder and the reason" test \
    "$said" = "micrometro: results and printed pages are not kept: cannot make $data: Permission denied"
e2e_check "the report was sent as ever" grep -q '^micrometro: a page was not printed: ' \
    "$E2E_TMP/program.out"
e2e_check "nothing was made" test ! -e "$data"
e2e_finish
