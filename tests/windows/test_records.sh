#!/usr/bin/env bash
# The teacher's records on the Windows program under Wine, played with real key events: a
# whole exercise whose readings land in risultati.csv in a data folder chosen with a
# Windows path (with a blank and an accented letter) on the command line, with the
# measurements read off the window, the settings played and the verdicts; the printed
# report kept in stampe\ under the student's name.
# Usage: test_records.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/wine_lib.sh"
wine_drill_test "$1" "$2"

# Hundredths of a text form as the drill shows it (" 12.3" -> 1230, " .99" -> 99).
hundredths() {
    local text=${1// /} whole fraction=0
    whole=${text%%.*}
    if [ "$whole" != "$text" ]; then
        fraction=${text#*.}
        [ "${#fraction}" -eq 1 ] && fraction="${fraction}0"
    fi
    echo $((10#${whole:-0} * 100 + 10#$fraction))
}

folder_windows='C:\dati classe\Città\Micrometro'
folder="$WINEPREFIX/drive_c/dati classe/Città/Micrometro"
# Wine reads the command line in the locale's encoding: UTF-8 for the accented letter.
wrapper=$DRILL_PROGRAM
DRILL_PROGRAM=env
drill_launch LC_ALL=C.UTF-8 "$wrapper" --data-dir "$folder_windows"
drill_play_student verdi 10 3 1
drill_wait 3 "NUMERO LETTURE: 10     NUMERO ERRORI: 7" 4 "NOME:VERDI" any \
    "^     STAMPARE I RISULTATI\? +\[S/N\]" || e2e_stop "no statistics"
e2e_keys s
drill_wait 6 "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO" || e2e_stop "no title after the report"
drill_leave 30 "leaving"

# The rows expected from the readings played: the first three right, the rest wrong.
: >"$E2E_TMP/expected"
for n in $(seq 1 10); do
    item=${DRILL_ITEMS[n - 1]}
    setting=$(hundredths "${item%$'\xaf'*}")
    target=$(hundredths "${item#*$'\xaf'}")
    verdict=ERRATA
    [ "$n" -le 3 ] && verdict=ESATTA
    echo "VERDI;1;10;$n;$(comma "$target");$(comma "$setting");$verdict;NESSUNO;$(error_parts "$target" "$setting");IMPOSTARE" >>"$E2E_TMP/expected"
done
csv="$folder/risultati.csv"
[ -f "$csv" ] || e2e_stop "no risultati.csv in $folder"
head -c 3 "$csv" | od -An -tx1 | tr -d ' \n' | grep -qx efbbbf && e2e_pass "byte-order mark" ||
    e2e_fail "no byte-order mark"
tail -n +2 "$csv" | tr -d '\r' | cut -d';' -f3- >"$E2E_TMP/rows"
if diff "$E2E_TMP/expected" "$E2E_TMP/rows" >"$E2E_TMP/rows.diff"; then
    e2e_pass "risultati.csv: the ten readings as played"
else
    e2e_fail "risultati.csv differs from the readings played:"
    sed 's/^/    |/' "$E2E_TMP/rows.diff"
fi
kept=$(find "$folder/stampe" -name '*_VERDI.png' 2>/dev/null)
e2e_check "the report kept as $(basename "${kept:-none}")" test "$(echo "$kept" | grep -c .)" -eq 1
e2e_check "and nothing else left in stampe" test "$(find "$folder/stampe" -type f | wc -l)" -eq 1
e2e_finish
