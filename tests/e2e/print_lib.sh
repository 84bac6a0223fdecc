# Shared steps of the printing tests: a private X server and CUPS server, the printing
# program body, and reading the PDFs that arrive. Checks are reported with lib.sh's
# e2e_pass, e2e_fail and e2e_finish.
# Source with BUILD_DIR set. Everything started here is stopped on exit.

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=lib.sh
source "$E2E_DIR/lib.sh"
# shellcheck source=cups_lib.sh
source "$E2E_DIR/cups_lib.sh"

PRINT_BODY="$BUILD_DIR/tests/e2e_print_body"
PAGE_TEXT="$BUILD_DIR/tests/e2e_page_text"
WORK_DIR="$(mktemp -d /tmp/micrometro-print.XXXXXX)"
# Copies of the printed pages go to the test's own folder, never the user's.
export MICROMETRO_DATA_DIR="$WORK_DIR/data"

print_cleanup() {
    cups_stop
    e2e_cleanup
    rm -rf "$WORK_DIR"
}

# Both servers up, cleaned on exit. An optional PPD gives the PDF queue other margins.
start_servers() {
    [ -x "$PRINT_BODY" ] || { echo "missing $PRINT_BODY"; exit 1; }
    [ -x "$PAGE_TEXT" ] || { echo "missing $PAGE_TEXT"; exit 1; }
    e2e_start_xvfb || exit 1
    export MICROMETRO_DATA_DIR="$WORK_DIR/data"
    cups_start "$@" || exit 1
    # e2e_start_xvfb and cups_start put their own traps in place; ours stops both servers.
    trap print_cleanup EXIT
}

# run_body SECONDS ARGS...: runs the printing program body with ARGS; it must end by
# itself (status 0) within SECONDS. Its standard output is in $WORK_DIR/body.out.
run_body() {
    local limit=$1
    shift
    local status=0
    timeout "$limit" "$PRINT_BODY" "$@" >"$WORK_DIR/body.out" 2>"$WORK_DIR/body.err" || status=$?
    if [ "$status" -ne 0 ]; then
        e2e_fail "program body $* ended with status $status (124: still running after ${limit}s)"
        cat "$WORK_DIR/body.err"
        return 1
    fi
}

# close_after_print SECONDS ARGS...: runs the printing program body with ARGS, and once
# it has printed closes its window with the close button's message (at epoch ms
# $CLOSE_MS); the program must then end by itself (status 0) within SECONDS.
close_after_print() {
    local limit=$1
    shift
    "$PRINT_BODY" "$@" >"$WORK_DIR/body.out" 2>"$WORK_DIR/body.err" &
    local pid=$! i window=""
    for i in $(seq 100); do
        grep -q '^printed ' "$WORK_DIR/body.out" && break
        sleep 0.1
    done
    window=$(e2e_find_window "$pid" Untitled)
    if [ -z "$window" ]; then
        e2e_fail "the program's window was not found"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return 1
    fi
    CLOSE_MS=$(date +%s%3N)
    "$BUILD_DIR/tests/send_wm_delete" "$window"
    for i in $(seq $((limit * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        e2e_fail "the program still runs ${limit}s after its window was closed"
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return 1
    fi
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || e2e_fail "the program ended with status $status after the close"
}

# Epoch milliseconds of the last printed line, and start and duration of the sends.
printed_ms() { awk '/^printed /{print $2}' "$WORK_DIR/body.out"; }
page_lines() { grep '^page ' "$WORK_DIR/body.out" || true; }

# file_ms PATH: modification time in epoch milliseconds.
file_ms() { echo $(($(stat -c %.3Y "$1" | tr -d .))); }

# sheet_text PDF PAGE WIDTH LENGTH LEFT TOP RIGHT BOTTOM: renders one page of the PDF
# exactly (1-bit images stay sharp) and prints its text rows, ink box, grey levels and
# coloured pixels. SHEET_DEVICE=ppmraw renders in colour.
sheet_text() {
    local pdf=$1 page=$2
    shift 2
    local sheet="$WORK_DIR/sheet.pnm"
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE="${SHEET_DEVICE:-pgmraw}" -r300 \
        -dFirstPage="$page" -dLastPage="$page" -sOutputFile="$sheet" "$pdf" || return 1
    "$PAGE_TEXT" "$sheet" "$@"
}

pdf_pages() { gs -q -dNODISPLAY -dNOSAFER -c "($1) (r) file runpdfbegin pdfpagecount = quit"; }

# expect_rows TEXT_FILE FIRST LINE...: rows FIRST, FIRST+1, ... read as the given lines.
expect_rows() {
    local file=$1 row=$2
    shift 2
    local line
    for line in "$@"; do
        local got
        got="$(sed -n "${row}p" "$file")"
        if [ "$got" != "$line" ]; then
            e2e_fail "row $row reads '$got', expected '$line'"
            return 1
        fi
        row=$((row + 1))
    done
}
