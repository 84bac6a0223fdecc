#!/usr/bin/env bash
# Without a printer the program behaves as with one: with a server that has no
# destination, and with no server at all, the page is composed and "sent" after ten
# seconds of silence, nothing is printed, no message box appears (one line on standard
# error says why the page was not printed), the program ends normally, and the attempt
# returns at once.
# Usage: test_print_no_printer.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
BUILD_DIR="$2"
source "$(dirname "$0")/print_lib.sh"
start_servers

check_quiet() {
    local label=$1
    # Ends 12 s after printing: past the idle flush, then through the exit path.
    run_body 40 3 --exit-after 12 || return 1
    local lines
    lines="$(page_lines)"
    if [ "$(echo "$lines" | grep -c .)" -ne 1 ]; then
        e2e_fail "$label: pages handed to the printer: '$lines'"
        return 1
    fi
    read -r _ _ send_ms result <<<"$lines"
    [ "$result" = none ] || e2e_fail "$label: the printing service answered '$result'"
    if [ "$(grep -c '^micrometro: a page was not printed: ' "$WORK_DIR/body.err")" -eq 1 ]; then
        e2e_pass "$label: one line on standard error: $(grep '^micrometro:' "$WORK_DIR/body.err")"
    else
        e2e_fail "$label: standard error was '$(cat "$WORK_DIR/body.err")'"
    fi
    if awk -v ms="$send_ms" 'BEGIN { exit !(ms < 1000) }'; then
        e2e_pass "$label: nothing to print, answered in $send_ms ms"
    else
        e2e_fail "$label: the attempt took $send_ms ms"
    fi
    return 0
}

cups_remove_default
check_quiet "server without destinations"
sleep 2
[ "$(cups_pdfs | wc -l)" -eq 0 ] || e2e_fail "a PDF was made without a destination"

socket="$CUPS_SERVER"
cups_stop
export CUPS_SERVER="$socket"
check_quiet "server stopped"
e2e_finish
