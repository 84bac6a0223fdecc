#!/usr/bin/env bash
# The help levels and exercises a teacher chooses, with real keys on an Italian keyboard:
# one start with --aiuto spiegazioni --compito misto (a mixed exercise holds at least two
# items of each kind in ten). Setting items: two kinds of error each open the explanation
# screen, whose T (and t) switches the picture and back. Reading items: the value typed
# with the main keyboard's comma and with the keypad's separator, the explanation saying
# what was read. The results file names the help level, the parts wrong and each item's
# kind. Also: --help and --version print and end; a mistyped option is said and the drill
# starts all the same.
# Usage: test_help_levels.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"

stop() {
    e2e_fail "$1"
    setxkbmap -layout us
    e2e_finish
}
# sum_of HUNDREDTHS: the parts' sum line as the explanation writes it.
sum_of() {
    printf '%d mm \\+ 0,%02d mm \\+ 0,%02d mm = %s mm' $(($1 / 100)) $(($1 % 100 / 50 * 50)) \
        $(($1 % 50)) "$(comma "$1")"
}

# --help and --version print and end at once, without a window.
help=$(timeout 20 "$DRILL_PROGRAM" --help 2>&1)
e2e_check "--help ends with status 0" test "$?" -eq 0
for text in "Uso: micrometro" "Usage: micrometro" "--aiuto nessuno|spiegazioni|guidato" \
    "--compito impostare|leggere|misto" "--data-dir CARTELLA" "MICROMETRO_DATA_DIR"; do
    grep -qF -- "$text" <<<"$help" || e2e_fail "--help lacks: $text"
done
version=$(timeout 20 "$DRILL_PROGRAM" --version 2>&1)
e2e_check "--version prints the version ($version)" grep -qE '^micrometro [0-9]+\.[0-9]+\.[0-9]+$' <<<"$version"

setxkbmap -layout it || e2e_fail "setxkbmap -layout it failed"
export CUPS_SERVER="$E2E_TMP/no-printing-service.sock"
data="$E2E_TMP/dati"
# A mistyped option (a school's shortcut) is said in one line and the drill starts anyway.
drill_launch --data-dir "$data" --aiuto spiegazioni --compito misto --colore rosso
drill_to_name || stop "no name entry"
drill_enter_name "verdi" || stop "name not taken"
drill_choose_count 10

settings=0 readings=0 wrong=0 right=0
expected_tasks=()
for n in $(seq 1 10); do
    drill_wait 1 "MISURA N.: $n +RISPOSTE ESATTE: $right +RISPOSTE ERRATE: $wrong\$" \
        30 "[^ ]" || stop "reading $n"
    if [[ $(drill_row 4) =~ "PREMI >> INVIO << PER CONFERMARE" ]]; then
        expected_tasks+=(LEGGERE)
        readings=$((readings + 1))
        drill_wait 7 "^ LEGGI LA MISURA SUL MICROMETRO E SCRIVILA \(ESEMPIO: 12,34\)$" ||
            stop "reading item $n: no instruction"
        if [ "$readings" -eq 1 ]; then
            typed="1,25" shown="1,25" hundredths=125
            e2e_keys 1 comma 2 5
        else
            typed="3.5" shown="3.5" hundredths=350
            e2e_keys 3 KP_Decimal 5
        fi
        drill_wait 10 "LA TUA LETTURA: $(drill_quote "$shown")_\$" ||
            stop "reading item $n: $typed not typed"
        e2e_pass "reading item $n: $typed typed on the Italian keyboard"
        e2e_keys Return
        drill_wait 11 "CONFERMI \? \[S/N\]" || stop "reading item $n: no question"
        e2e_keys s
        drill_wait any "PREMI UN TASTO PER CONTINUARE" || stop "reading item $n: no verdict"
        if [[ $(drill_row 14) =~ "RISPOSTA ESATTA" ]]; then
            right=$((right + 1))
            e2e_keys x
            continue
        fi
        wrong=$((wrong + 1))
        e2e_keys x
        drill_wait 4 "^LA TUA RISPOSTA:   $(sum_of "$hundredths")\$" \
            15 "^PREMI > T < PER VEDERE LA TUA LETTURA, UN ALTRO TASTO PER CONTINUARE$" \
            17 "^MICROMETRO: MISURA GIUSTA$" &&
            e2e_pass "reading item $n: explained, $typed read as $(comma "$hundredths")"
        grep -qE "HAI LETTO|MEZZO MILLIMETRO" "$DRILL_SCREEN" ||
            e2e_fail "reading item $n: no difference line: $(sed -n 7,11p "$DRILL_SCREEN")"
        e2e_keys Return
        continue
    fi

    expected_tasks+=(IMPOSTARE)
    drill_read_target "$n" "$right" "$wrong" || stop "setting item $n"
    settings=$((settings + 1))
    target=$DRILL_TARGET_HUNDREDTHS
    if [ "$settings" -eq 1 ]; then
        setting=$((target - target % 100)) # the whole millimetres, as they start
        e2e_keys c
    elif [ "$settings" -eq 2 ]; then
        setting=$((target - target % 100 - 1)) # one hundredth below: every part wrong
        e2e_keys minus c
    else
        setting=$((target - target % 100))
        e2e_keys c
    fi
    drill_wait 11 "CONFERMI \? \[S/N\]" || stop "setting item $n: no question"
    e2e_keys s
    drill_wait any "PREMI UN TASTO PER CONTINUARE" || stop "setting item $n: no verdict"
    if [ "$setting" -eq "$target" ]; then
        right=$((right + 1))
        e2e_keys x
        continue
    fi
    wrong=$((wrong + 1))
    e2e_keys x
    drill_wait 2 "^LA MISURA GIUSTA:  $(sum_of "$target")\$" \
        4 "^LA TUA RISPOSTA:   $(sum_of "$setting")\$" \
        17 "^MICROMETRO: MISURA GIUSTA$" || stop "setting item $n: no explanation"
    if [ "$settings" -eq 2 ]; then
        drill_wait 7 "^MILLIMETRI: HAI IMPOSTATO $((setting / 100)) INVECE DI $((target / 100)) " &&
            e2e_pass "setting item $n: a millimetre off is explained"
        e2e_keys t
        drill_wait 17 "^MICROMETRO: LA TUA IMPOSTAZIONE$" \
            15 "^PREMI > T < PER VEDERE LA MISURA GIUSTA, UN ALTRO TASTO PER CONTINUARE$" &&
            e2e_pass "setting item $n: t shows the student's setting"
        e2e_keys T
        drill_wait 17 "^MICROMETRO: MISURA GIUSTA$" &&
            e2e_pass "setting item $n: T shows the right measurement again"
    elif [ "$settings" -eq 1 ]; then
        e2e_pass "setting item $n: the whole millimetres confirmed are explained"
    fi
    e2e_keys x
done
e2e_check "both kinds of item came ($settings settings, $readings readings)" \
    test "$settings" -ge 2 -a "$readings" -ge 2
drill_wait 3 "^NUMERO LETTURE: 10     NUMERO ERRORI: $wrong\$" ||
    stop "no statistics page with $wrong errors"
e2e_keys n
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || stop "no title"
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire" || stop "no exit question"
e2e_keys s
drill_wait any "Press any key to continue" || stop "no end prompt"
e2e_keys space
drill_expect_exit 30 "leaving"
setxkbmap -layout us
e2e_check "the mistyped option was said in one line" \
    test "$(grep -c '^micrometro: ' "$E2E_TMP/program.out")" -eq 1 -a \
    "$(grep -c '^micrometro: unknown option --colore rosso ignored' "$E2E_TMP/program.out")" -eq 1

tasks=$(tail -n +2 "$data/risultati.csv" | tr -d '\r' | cut -d';' -f10,12 | tr '\n' ' ')
expected=$(printf 'SPIEGAZIONI;%s ' "${expected_tasks[@]}")
e2e_check "risultati.csv: help level and kind of every item ($tasks)" test "$tasks" = "$expected"
errors=$(tail -n +2 "$data/risultati.csv" | tr -d '\r' | awk -F';' '$9 == "ERRATA" && $11 == ""' | wc -l)
e2e_check "risultati.csv: every wrong row names its wrong parts" test "$errors" -eq 0
e2e_finish
