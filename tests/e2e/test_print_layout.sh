#!/usr/bin/env bash
# Line layout on paper and the exit flush: a line over 80 characters continues on the
# next row, a comma moves to the next 14-column zone, and a program whose window is closed
# (or that is ended with the close keys) right after printing still prints its page; coloured text stays coloured. Then the same on a
# queue with margins: the page lies in the printable area, not on the whole sheet.
# Usage: test_print_layout.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
BUILD_DIR="$2"
source "$(dirname "$0")/print_lib.sh"

check_layout() {
    local label=$1 how=$2
    shift 2
    if [ "$how" = close ]; then
        close_after_print 20 1 --ruler --long --comma --after-window || return 1
    else
        run_body 30 1 --ruler --long --comma --exit-after 2 || return 1
    fi
    if ! cups_wait_pdfs 1 150; then
        fail "$label: no PDF after the program ended"
        return 1
    fi
    read -r _ send_start _ _ <<<"$(page_lines | head -n 1)"
    local delay=$((send_start - $(printed_ms)))
    if [ "$how" = close ]; then
        # Sent by the exit path, not by ten seconds of silence before the close.
        [ "$send_start" -ge "$CLOSE_MS" ] && [ "$(page_lines | wc -l)" -eq 1 ] &&
            pass "$label: page sent after the close, ${delay} ms after the last line" ||
            fail "$label: page sent ${delay} ms after the last line, before the close"
    else
        [ "$delay" -lt 9000 ] && pass "$label: page sent at exit, ${delay} ms after the last line" ||
            fail "$label: sent ${delay} ms after the last line, not at exit"
    fi
    local pdf
    pdf="$(cups_pdfs | head -n 1)"
    sheet_text "$pdf" 1 "$@" >"$WORK_DIR/text"
    local digits=""
    for _ in $(seq 8); do digits+="0123456789"; done
    expect_rows "$WORK_DIR/text" 1 "$(printf '#%.0s' $(seq 80))" "$digits" "0123456789" \
        "A             B" "RIGA 01" && pass "$label: long line continues, comma zone at column 15"
}

start_servers
check_layout "window closed" close 21000 29700 0 0 0 0

# Colours of the page's palette reach the paper (red 4 and dark grey 8 on white).
rm -f "$CUPS_OUT"/*.pdf
run_body 30 0 --colour --exit-after 1
if cups_wait_pdfs 1 150; then
    SHEET_DEVICE=ppmraw sheet_text "$(cups_pdfs | head -n 1)" 1 21000 29700 0 0 0 0 \
        >"$WORK_DIR/colour"
    expect_rows "$WORK_DIR/colour" 1 "" "ROSSO" "GRIGIO" && pass "coloured lines read back"
    coloured=$(awk '/^coloured/{print $2}' "$WORK_DIR/colour")
    [ "$coloured" -gt 1000 ] && pass "red ink on the sheet ($coloured pixels)" ||
        fail "no colour on the sheet ($coloured pixels)"
else
    fail "colour: no PDF"
fi
cups_stop

# Margins of half an inch (36 pt) left and right and one inch (72 pt) top and bottom:
# the printable area starts at device pixel (150, 300) and is 2180 x 2907 pixels; the 2:3
# page fills its height, 1938 pixels wide from x = 271.
sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "36 72 559 770"|' \
    /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$WORK_DIR/margins.ppd"
cups_start "$WORK_DIR/margins.ppd" || exit 1
trap print_cleanup EXIT
check_layout "margins" exit-keys 21000 29700 1270 2540 1270 2540
read -r _ left right top _ <<<"$(grep '^ink' "$WORK_DIR/text")"
if [ $((left - 271)) -ge -2 ] && [ $((left - 271)) -le 2 ] && [ $((right - 2208)) -ge -2 ] &&
    [ $((right - 2208)) -le 2 ] && [ $((top - 300)) -ge -2 ] && [ $((top - 300)) -le 2 ]; then
    pass "margins: the page lies in the printable area (ink $left..$right from row $top)"
else
    fail "margins: ink $left..$right from row $top, expected 271..2208 from row 300"
fi
finish
