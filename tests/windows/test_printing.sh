#!/usr/bin/env bash
# Printing under Wine through GDI: two copies of the program printing in the same second
# both get their page to the printer (Wine's spooler names a job's spool file after a job
# number each process counts from 1, so two jobs at once would clash: the program takes
# turns), and each page is placed as on Linux: inside the printable area, at least 5 mm
# from every edge, proportions kept (measured on the PDFs the private cups-pdf queue
# received).
# Usage: test_printing.sh BUILD_WINDOWS BUILD_LINUX
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/wine_lib.sh"
wine_session || exit 1
source "$here/../e2e/margins_lib.sh"
PAGE_TEXT="$2/tests/e2e_page_text"
[ -x "$PAGE_TEXT" ] || { echo "missing $PAGE_TEXT"; exit 1; }
body=$(wine_program "$1/tests/windows/e2e_print_body.exe")
pdfs_before=$(cups_pdfs | wc -l)

# Both start together; each waits for the next second boundary as it starts, so both print
# their full page in the same second.
pids=()
for copy in 1 2; do
    "$body" 0 --frame --exit-after 1 >"$E2E_TMP/body$copy.raw" 2>&1 &
    pids+=($!)
done
for copy in 1 2; do
    status=0
    e2e_wait_exit "${pids[copy - 1]}" 60 || {
        e2e_fail "copy $copy still runs after 60 s"
        kill "${pids[copy - 1]}" 2>/dev/null
    }
    status=$E2E_STATUS
    tr -d '\r' <"$E2E_TMP/body$copy.raw" >"$E2E_TMP/body$copy.out"
    e2e_check "copy $copy ended with status 0 (was $status)" test "$status" = 0
    e2e_check "copy $copy: its page was sent ($(grep '^page ' "$E2E_TMP/body$copy.out" | tr '\n' ' '))" \
        grep -q '^page [0-9]* [0-9.]* sent$' "$E2E_TMP/body$copy.out"
    grep -h 'not printed' "$E2E_TMP/body$copy.out" | sed 's/^/    /'
done
starts=$(awk '/^page /{print int($2 / 1000)}' "$E2E_TMP"/body[12].out | sort -u | wc -l)
echo "    the two pages were sent in $starts distinct second(s)"

if cups_wait_pdfs $((pdfs_before + 2)) 90; then
    e2e_pass "both pages arrived at the printer"
else
    e2e_fail "$(($(cups_pdfs | wc -l) - pdfs_before)) of the 2 pages arrived"
fi
for pdf in $(cups_pdfs | tail -n +$((pdfs_before + 1))); do
    check_page_place "$(basename "$pdf")" "$pdf" 0 0 595 842
done
e2e_finish
