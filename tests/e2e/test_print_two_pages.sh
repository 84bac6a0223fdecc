#!/usr/bin/env bash
# 61 printer lines: the 60th line end sends a full page at once, the 61st line starts the
# second page, which goes out after ten seconds of silence.
# Usage: test_print_two_pages.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
BUILD_DIR="$2"
source "$(dirname "$0")/print_lib.sh"
start_servers

run_body 40 61 --exit-after 13 || e2e_finish
cups_wait_pdfs 2 150 || e2e_stop "$(cups_pdfs | wc -l) PDFs arrived, expected two"
sleep 1
[ "$(cups_pdfs | wc -l)" -eq 2 ] || e2e_fail "$(cups_pdfs | wc -l) PDFs, expected two"
first="$(cups_pdfs | sed -n 1p)"
second="$(cups_pdfs | sed -n 2p)"
sheet_text "$first" 1 21000 29700 0 0 0 0 >"$WORK_DIR/first"
rows=()
for n in $(seq -w 1 60); do rows+=("RIGA $n"); done
expect_rows "$WORK_DIR/first" 1 "${rows[@]}" && e2e_pass "first page: lines 1 to 60"
sheet_text "$second" 1 21000 29700 0 0 0 0 >"$WORK_DIR/second"
expect_rows "$WORK_DIR/second" 1 "RIGA 61" "" && e2e_pass "second page: line 61 at the top"
[ -z "$(sed -n '2,60p' "$WORK_DIR/second" | tr -d '\n')" ] || e2e_fail "more text on page two"
e2e_finish
