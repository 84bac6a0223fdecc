#!/usr/bin/env bash
# A 12-line report on the printer: one page, sent about ten seconds after its last line,
# black text on white in the top fifth of the page, which stands 5 mm from the sheet's
# edges with its proportions kept (tests/e2e/test_print_margins.sh measures its place).
# Usage: test_print_report.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
BUILD_DIR="$2"
source "$(dirname "$0")/print_lib.sh"
start_servers

# The first line is 80 full blocks: its ink spans the whole printed width.
run_body 40 11 --ruler --exit-after 14 || finish
printed=$(printed_ms)
if ! cups_wait_pdfs 1 150; then
    fail "no PDF arrived"
    finish
fi
sleep 1
[ "$(cups_pdfs | wc -l)" -eq 1 ] || fail "$(cups_pdfs | wc -l) PDFs, expected one"
pdf="$(cups_pdfs | head -n 1)"
[ "$(page_lines | wc -l)" -eq 1 ] || fail "pages handed to the printer: $(page_lines | wc -l)"
read -r _ send_start send_ms result <<<"$(page_lines | head -n 1)"
[ "$result" = sent ] || fail "the printing service answered '$result'"
delay=$((send_start - printed))
if [ "$delay" -ge 9900 ] && [ "$delay" -le 11500 ]; then
    pass "page sent ${delay} ms after the last line"
else
    fail "page sent ${delay} ms after the last line, expected about 10 s"
fi
echo "timing: send call ${send_ms} ms; PDF written $(($(file_ms "$pdf") - send_start)) ms after the send began"

[ "$(pdf_pages "$pdf")" = 1 ] || fail "the PDF has $(pdf_pages "$pdf") pages"
# A4 without borders on this queue: 2480 x 3507 device pixels at 300 dpi; 5 mm margins
# leave 2360 x 3387, where the 2:3 page is 2258 pixels wide from x = 111 and y = 60.
sheet_text "$pdf" 1 21000 29700 0 0 0 0 >"$WORK_DIR/text"
rows=("$(printf '#%.0s' $(seq 80))")
for n in $(seq -w 1 11); do rows+=("RIGA $n"); done
expect_rows "$WORK_DIR/text" 1 "${rows[@]}" && pass "the 12 lines read back"
[ -z "$(sed -n '13,60p' "$WORK_DIR/text" | tr -d '\n')" ] || fail "text below row 12"
read -r _ left right top bottom <<<"$(grep '^ink' "$WORK_DIR/text")"
near() { [ $(($1 - $2)) -ge -2 ] && [ $(($1 - $2)) -le 2 ]; }
if near "$left" 111 && near "$right" 2368 && near "$top" 60; then
    pass "the ruler spans the page's width, 5 mm from the top (ink $left..$right from row $top)"
else
    fail "ink from $left to $right, top $top: expected 111..2368 from row 60"
fi
if [ "$bottom" -lt $((60 + 3387 / 5)) ]; then
    pass "text in the top fifth of the page (ink ends at row $bottom)"
else
    fail "ink reaches row $bottom, below the top fifth of the page"
fi
[ "$(awk '/^greys/{print $2}' "$WORK_DIR/text")" = 2 ] && pass "black on white only" ||
    fail "grey levels: $(awk '/^greys/{print $2}' "$WORK_DIR/text")"
finish
