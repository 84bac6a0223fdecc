# Helpers for driving the real drill end to end under a private X server. Source lib.sh
# first, then this file, then call drill_init PROGRAM BUILD_DIR.
#   drill_init PROGRAM BUILD_DIR     checks the tools the helpers use
#   drill_with_cups                  starts a private CUPS server with a PDF queue as the
#                                    default printer (stopped on exit with everything else)
#   drill_launch [ARGS...]           starts the drill (with ARGS on its command line),
#                                    finds and prepares its window: DRILL_PID, DRILL_WINDOW
#   drill_focus                      gives the drill's window the keyboard focus again
#   drill_screen                     prints the window's text rows (8x8 cells, 43 in mode 9)
#   drill_read_screen                reads the screen once into $DRILL_SCREEN (a file) and
#                                    DRILL_ROWS (an array)
#   drill_wait ROW REGEX [ROW REGEX...]
#                                    waits until one reading of the screen matches every
#                                    pair (extended regex on that row, or on any row for
#                                    ROW "any"); that reading is then the last one read;
#                                    on time-out it is shown
#   drill_row ROW                    a row of the last reading
#   drill_find_row REGEX             number of the first row of the last reading that
#                                    matches
#   drill_wait_count TEXT N          waits until the screen holds TEXT exactly N times
#   drill_quote TEXT                 TEXT as an extended regex that matches it literally
#   drill_squeeze                    standard input without blanks, on one line
#   drill_item_text SETTING TARGET   a statistics list item as the drill writes it
#   drill_setting_text HUNDREDTHS    the text form of a setting given in hundredths
#   drill_to_name                    from the title (waited for) to the name entry
#   drill_enter_name NAME            types a name (lower case) and confirms it with "S"
#   drill_choose_count N             chooses N readings (10..50) and confirms with "S"
#   drill_read_target N R W          waits for reading N with R right and W wrong so far
#                                    and the micrometer drawn; DRILL_TARGET (text of the
#                                    measurement as shown, e.g. 12.3) and
#                                    DRILL_TARGET_HUNDREDTHS
#   drill_play_reading right|wrong   sets the micrometer right, or one hundredth below the
#                                    starting millimetres (always wrong), then confirms and
#                                    continues; the list item is appended to DRILL_ITEMS
#   drill_play_exercise N RIGHT [WATCH [FIRST]]
#                                    plays N readings, the first RIGHT of them right and
#                                    the others wrong; wrong readings before reading WATCH
#                                    are typed three at a time without reading their
#                                    measurement (their DRILL_ITEMS entries are empty);
#                                    with FIRST, starts at that reading, the ones before it
#                                    having been played wrong
#   drill_page_items FIRST LAST      the list items on rows FIRST..LAST, one a line
#   drill_check_items WHAT right|wrong FIRST FILE
#                                    checks the items in FILE against the readings played
#                                    (DRILL_ITEMS from index FIRST)
#   drill_check_printed_report PDF NAME
#                                    checks that the PDF's first page is the report of
#                                    ten readings played with drill_play_exercise 10 3
#                                    for NAME; fails (status 1) only if it cannot be read
#   drill_play_student NAME N RIGHT [WATCH]
#                                    from the title: enters NAME, chooses N readings and
#                                    plays them (drill_play_exercise N RIGHT WATCH, the
#                                    items from DRILL_ITEMS[0]); stops the test on failure
#   drill_leave SECONDS WHAT         from a screen that takes F1: the exit question, "S",
#                                    the end prompt and a key; the drill must then end with
#                                    status 0 within SECONDS
#   drill_expect_exit SECONDS WHAT   checks that the drill ends with status 0 in time
#   drill_expect_running WHAT        checks that the drill is still running
#   drill_find_box CAPTION SECONDS   prints the id of the message box with that caption
# Waits poll the screen with a time-out of DRILL_TIMEOUT seconds (default 30), so that a
# loaded machine only makes a test slower.

DRILL_PROGRAM=""
DRILL_BUILD=""
DRILL_PID=""
DRILL_WINDOW=""
DRILL_SCREEN=""
DRILL_TARGET=""
DRILL_TARGET_HUNDREDTHS=0
DRILL_ITEMS=()
DRILL_TIMEOUT=${DRILL_TIMEOUT:-30}
DRILL_CUPS=0
export LC_ALL=C # the screen text holds code-page-437 bytes

drill_init() {
    DRILL_PROGRAM="$1"
    DRILL_BUILD="$2"
    local tool
    for tool in window_text box_text send_wm_delete; do
        [ -x "$DRILL_BUILD/tests/$tool" ] || {
            echo "missing $DRILL_BUILD/tests/$tool"
            exit 1
        }
    done
    e2e_start_xvfb || exit 1
    DRILL_SCREEN="$E2E_TMP/screen.txt"
}

drill_cleanup() {
    e2e_cleanup
    if [ "$DRILL_CUPS" = 1 ]; then cups_stop; fi
}

drill_with_cups() {
    # shellcheck source=cups_lib.sh
    source "$(dirname "${BASH_SOURCE[0]}")/cups_lib.sh"
    DRILL_CUPS=1
    cups_start || exit 1
    # cups_start put its own trap in place; this one stops the X server and CUPS.
    trap drill_cleanup EXIT
}

drill_launch() {
    e2e_start "$E2E_TMP/program.out" "$DRILL_PROGRAM" "$@"
    DRILL_PID=$E2E_PID
    DRILL_WINDOW=$(e2e_find_window "$DRILL_PID" Micrometro) || {
        e2e_fail "the drill's window did not appear"
        e2e_finish
    }
    e2e_prepare_window "$DRILL_WINDOW"
}

drill_focus() {
    timeout 5 xdotool windowfocus --sync "$DRILL_WINDOW" >/dev/null 2>&1 ||
        xdotool windowfocus "$DRILL_WINDOW"
}

drill_screen() {
    "$DRILL_BUILD/tests/window_text" "$DRILL_WINDOW"
}

drill_read_screen() {
    drill_screen >"$DRILL_SCREEN" 2>/dev/null || : >"$DRILL_SCREEN"
    mapfile -t DRILL_ROWS <"$DRILL_SCREEN"
}
drill_row() { printf '%s\n' "${DRILL_ROWS[$1 - 1]-}"; }
drill_find_row() {
    local i
    for ((i = 0; i < ${#DRILL_ROWS[@]}; i++)); do
        if [[ ${DRILL_ROWS[i]} =~ $1 ]]; then
            echo $((i + 1))
            return 0
        fi
    done
    return 1
}

drill_wait() {
    local deadline=$((SECONDS + DRILL_TIMEOUT)) i matched
    while :; do
        drill_read_screen
        matched=1
        for ((i = 1; i < $#; i += 2)); do
            local row_number=${!i} next=$((i + 1))
            if [ "$row_number" = any ]; then
                drill_find_row "${!next}" >/dev/null || matched=0
            else
                [[ ${DRILL_ROWS[row_number - 1]-} =~ ${!next} ]] || matched=0
            fi
            [ "$matched" = 1 ] || break
        done
        [ "$matched" = 1 ] && return 0
        if [ "$SECONDS" -ge "$deadline" ]; then
            e2e_fail "the screen never showed: $*; it was:"
            sed 's/^/    |/' "$DRILL_SCREEN"
            return 1
        fi
        sleep 0.1
    done
}

drill_wait_count() {
    local text=$1 want=$2 deadline=$((SECONDS + DRILL_TIMEOUT)) got
    while :; do
        drill_read_screen
        got=$(grep -oF -- "$text" "$DRILL_SCREEN" | wc -l)
        [ "$got" -eq "$want" ] && return 0
        if [ "$SECONDS" -ge "$deadline" ]; then
            e2e_fail "the screen never held '$text' $want times (last: $got); it was:"
            sed 's/^/    |/' "$DRILL_SCREEN"
            return 1
        fi
        sleep 0.1
    done
}

drill_quote() { printf '%s' "$1" | sed 's/[]*.^$()+?{}|[]/\\&/g'; }

drill_squeeze() { tr -d ' \n'; }

drill_check_printed_report() {
    local page_text="$DRILL_BUILD/tests/e2e_page_text" sheet right wrong
    # A4 without margins on the test queue; the sheet reader knows only the printable
    # ASCII glyphs: "»" and the glyph of 14 read as "?".
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r300 -dFirstPage=1 -dLastPage=1 \
        -sOutputFile="$E2E_TMP/sheet.pgm" "$1" &&
        "$page_text" "$E2E_TMP/sheet.pgm" 21000 29700 0 0 0 0 | head -n 60 >"$E2E_TMP/sheet.txt" ||
        return 1
    mapfile -t sheet <"$E2E_TMP/sheet.txt"
    e2e_check "printed row 1 is the title" \
        test "${sheet[0]}" = "       *******************   STATISTICHE  *********************"
    e2e_check "printed row 3 counts readings and errors" \
        test "${sheet[2]}" = "NUMERO LETTURE: 10     NUMERO ERRORI: 7"
    e2e_check "printed row 4 has the name" test "${sheet[3]}" = "                          NOME:$2"
    # The seventh wrong item runs past the 80th column onto row 11.
    right=$(printf '%s' "${DRILL_ITEMS[@]:0:3}" | drill_squeeze | tr '\257' '?')
    e2e_check "printed row 7 lists the right readings" \
        test "$(printf '%s' "${sheet[6]}" | drill_squeeze)" = "$right"
    wrong=$(printf '\016%s' "${DRILL_ITEMS[@]:3:7}" | drill_squeeze | tr '\016\257' '??')
    e2e_check "printed rows 9 to 11 list the wrong readings, each after the glyph of 14" \
        test "$(printf '%s' "${sheet[@]:8:3}" | drill_squeeze)" = "$wrong"
    if [ "$E2E_FAILURES" -ne 0 ]; then sed 's/^/    |/' "$E2E_TMP/sheet.txt"; fi
    return 0
}

# Text form of a non-negative setting given in hundredths: a leading blank, no zero before
# the point, no trailing zeros (1299 -> " 12.99", 99 -> " .99", 1230 -> " 12.3").
drill_setting_text() {
    local value=$1 whole fraction
    whole=$((value / 100))
    fraction=$(printf '%02d' $((value % 100)))
    fraction=${fraction%0}
    fraction=${fraction%0}
    [ "$whole" -eq 0 ] && whole=""
    if [ -n "$fraction" ]; then echo " $whole.$fraction"; else echo " ${whole:-0}"; fi
}

drill_item_text() { printf '%s\xaf%s' "$1" "$2"; }

drill_to_name() {
    drill_wait 23 "PER  TERMINARE PREMERE  F1" || return 1
    e2e_keys space
    drill_wait 7 "^   NOME ALUNNO:$"
}

drill_enter_name() {
    local name=$1 i keys=()
    for ((i = 0; i < ${#name}; i++)); do keys+=("${name:i:1}"); done
    e2e_keys "${keys[@]}" Return
    drill_wait 10 "CONFERMI \? \[S/N\]" || return 1
    e2e_keys s
    drill_wait 9 "\[ 10 \]     \[ 20 \]     \[ 30 \]     \[ 40 \]     \[ 50 \]"
}

drill_choose_count() {
    local keys=() steps=$(($1 / 10 - 1)) i
    for ((i = 0; i < steps; i++)); do keys+=(plus); done
    e2e_keys "${keys[@]}" s
}

# The micrometer is drawn after the texts of a reading: a written row below row 17 means
# the texts of this redraw are complete.
drill_read_target() {
    local number=$1 right=$2 wrong=$3
    drill_wait 1 "MISURA N.: $number +RISPOSTE ESATTE: $right +RISPOSTE ERRATE: $wrong\$" \
        10 "MISURA DA IMPOSTARE: [0-9]+(\.[0-9]+)?\$" \
        30 "[^ ]" || return 1
    DRILL_TARGET=$(drill_row 10 | sed 's/.*MISURA DA IMPOSTARE: //')
    local whole=${DRILL_TARGET%%.*} fraction=0
    if [ "$whole" != "$DRILL_TARGET" ]; then
        fraction=${DRILL_TARGET#*.}
        [ "${#fraction}" -eq 1 ] && fraction="${fraction}0"
    fi
    DRILL_TARGET_HUNDREDTHS=$((10#$whole * 100 + 10#$fraction))
}

# The setting starts at the measurement's whole millimetres. A right setting takes the
# shortest of three roads to the hundredths: tenths up then hundredths up, one tenth too
# far then hundredths down, or the next millimetre then hundredths down (at most 14 keys,
# so that with "C" they fit the keyboard buffer of 15 however slow the drill is).
drill_play_reading() {
    local keys=() i hundredths=$((DRILL_TARGET_HUNDREDTHS % 100)) setting
    if [ "$1" = right ]; then
        local tens=$((hundredths / 10)) units=$((hundredths % 10)) up down
        if [ "$units" -gt 5 ] && [ "$tens" -lt 9 ]; then
            up=$((tens + 1)) down=$((10 - units))
        elif [ "$hundredths" -gt 95 ]; then
            up=10 down=$((100 - hundredths))
        else
            up=$tens down=0
            for ((i = 0; i < units; i++)); do keys+=(plus); done
        fi
        for ((i = 0; i < up; i++)); do keys=(asterisk "${keys[@]}"); done
        for ((i = 0; i < down; i++)); do keys+=(minus); done
        setting=$DRILL_TARGET_HUNDREDTHS
    else
        keys+=(minus)
        setting=$((DRILL_TARGET_HUNDREDTHS - hundredths - 1))
    fi
    DRILL_ITEMS+=("$(drill_item_text "$(drill_setting_text "$setting")" " $DRILL_TARGET")")
    if [ "${#keys[@]}" -gt 1 ]; then
        e2e_keys "${keys[@]}" c
        drill_wait 11 "CONFERMI \? \[S/N\]" || return 1
        e2e_keys s space
    else
        e2e_keys "${keys[@]}" c s space
    fi
}

drill_play_exercise() {
    local count=$1 right_wanted=$2 watch_from=${3:-$(($1 + 1))} number=${4:-1} right=0
    local wrong=$((${4:-1} - 1)) batch keys i
    while [ "$number" -le "$count" ]; do
        if [ "$right" -lt "$right_wanted" ] || [ "$number" -ge "$watch_from" ]; then
            drill_read_target "$number" "$right" "$wrong" || return 1
            if [ "$right" -lt "$right_wanted" ]; then
                drill_play_reading right
                right=$((right + 1))
            else
                drill_play_reading wrong
                wrong=$((wrong + 1))
            fi
            number=$((number + 1))
            continue
        fi
        # Up to three wrong readings typed at once (12 keys, within the keyboard buffer)
        # once the first of them is on the screen with the counts so far.
        batch=$((count - number + 1))
        [ "$batch" -gt 3 ] && batch=3
        [ $((watch_from - number)) -lt "$batch" ] && batch=$((watch_from - number))
        drill_wait 1 "MISURA N.: $number +RISPOSTE ESATTE: $right +RISPOSTE ERRATE: $wrong\$" ||
            return 1
        keys=()
        for ((i = 0; i < batch; i++)); do
            keys+=(minus c s space)
            DRILL_ITEMS+=("")
        done
        e2e_keys "${keys[@]}"
        number=$((number + batch))
        wrong=$((wrong + batch))
    done
}

# The list items of rows FIRST..LAST of $DRILL_SCREEN, one "SETTING»MEASUREMENT" a line,
# without blanks: the two halves of an item may stand on two rows.
drill_page_items() {
    local arrow=$'\xaf'
    sed -n "$1,$2p" "$DRILL_SCREEN" | tr '\n' ' ' | sed "s/$arrow/ $arrow /g" |
        awk -v arrow="$arrow" '{ for (i = 2; i < NF; i++) if ($i == arrow) print $(i - 1) arrow $(i + 1) }'
}

# Checks the items of a statistics list (as drill_page_items prints them) against what was
# played: known items exactly; every item of the wrong list one hundredth below the
# measurement's whole millimetres, every item of the right list equal to its measurement.
drill_check_items() {
    local what=$1 kind=$2 first=$3 file=$4 item setting target whole bad=0 count=0
    local index=$first
    while IFS= read -r item; do
        setting=${item%$'\xaf'*}
        target=${item#*$'\xaf'}
        whole=${target%%.*}
        if [ "$kind" = wrong ]; then
            [ " $setting" = "$(drill_setting_text $((10#$whole * 100 - 1)))" ] || bad=1
        else
            [ "$setting" = "$target" ] || bad=1
        fi
        if [ -n "${DRILL_ITEMS[index]-}" ] &&
            [ "$item" != "$(printf '%s' "${DRILL_ITEMS[index]}" | drill_squeeze)" ]; then
            bad=1
        fi
        [ "$bad" = 0 ] || {
            e2e_fail "$what: item $((index - first + 1)) reads '$item'"
            return 1
        }
        index=$((index + 1))
        count=$((count + 1))
    done <"$file"
    e2e_pass "$what: $count items as played"
}

drill_play_student() {
    local name=$1 count=$2 right=$3 watch=${4:-}
    drill_to_name || e2e_stop "no name entry"
    drill_enter_name "$name" || e2e_stop "no count choice"
    drill_choose_count "$count"
    DRILL_ITEMS=()
    drill_play_exercise "$count" "$right" $watch || e2e_stop "exercise"
}

drill_leave() {
    local seconds=$1 what=$2
    e2e_keys F1
    drill_wait 4 "Vuoi VERAMENTE uscire" || e2e_stop "no exit question"
    e2e_keys s
    drill_wait any "^Press any key to continue\$" || e2e_stop "no end prompt"
    e2e_keys space
    drill_expect_exit "$seconds" "$what"
}

drill_expect_exit() {
    local seconds=$1 what=$2
    if e2e_wait_exit "$DRILL_PID" "$seconds"; then
        e2e_check "$what: the drill ends with status 0 (was $E2E_STATUS)" test "$E2E_STATUS" -eq 0
        [ "$E2E_STATUS" -eq 0 ] || drill_show_output
    else
        e2e_fail "$what: the drill is still running after ${seconds}s"
        kill "$DRILL_PID" 2>/dev/null || true
    fi
}

# The last lines the program (or Wine around it) wrote, for a failure's report.
drill_show_output() {
    echo "    its last output:"
    tail -n 20 "$E2E_TMP/program.out" 2>/dev/null | sed 's/^/    | /'
}

drill_expect_running() {
    e2e_check "$1: the drill is still running" kill -0 "$DRILL_PID"
}

drill_find_box() {
    local caption=$1 seconds=$2 deadline id=""
    deadline=$((SECONDS + seconds))
    while [ -z "$id" ]; do
        id=$(xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && break
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
    echo "$id"
}

# comma HUNDREDTHS: a value as the results file writes it (1234 -> 12,34).
comma() { printf '%d,%02d' $(($1 / 100)) $(($1 % 100)); }

# error_parts TARGET SETTING: the parts of a wrong setting, as the results file names them.
error_parts() {
    local parts=()
    [ $(($1 / 100)) -ne $(($2 / 100)) ] && parts+=("MM")
    [ $(($1 % 100 / 50)) -ne $(($2 % 100 / 50)) ] && parts+=("MEZZO MM")
    [ $(($1 % 50)) -ne $(($2 % 50)) ] && parts+=("CENTESIMI")
    local IFS=+
    echo "${parts[*]}"
}

# drill_steady_capture FILE: the drill's window captured once two captures in a row agree,
# so that a frame on its way is not taken.
drill_steady_capture() {
    local file=$1 tries=0
    e2e_capture "$DRILL_WINDOW" "$file.a"
    while :; do
        sleep 0.3
        e2e_capture "$DRILL_WINDOW" "$file"
        [ "$(compare -metric AE "$file" "$file.a" null: 2>&1)" = 0 ] && break
        tries=$((tries + 1))
        [ "$tries" -lt 20 ] || break
        mv "$file" "$file.a"
    done
    rm -f "$file.a"
}
