#!/usr/bin/env bash
# The printed page on the sheet, measured on the PDF the private cups-pdf queue received:
# a page framed in full blocks lands inside the queue's imageable area, at least 5 mm from
# every edge, with its proportions kept, centred across and at the top, as large as fits;
# on a queue without borders (5 mm margins, the height decides) and on one with borders
# wider than 5 mm where the width decides.
# Usage: test_print_margins.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
BUILD_DIR="$2"
source "$(dirname "$0")/print_lib.sh"
source "$(dirname "$0")/margins_lib.sh"

# queue_with_area LEFT BOTTOM RIGHT TOP: the PDF queue's PPD with that A4 imageable area.
queue_with_area() {
    sed "s|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: \"$1 $2 $3 $4\"|" \
        /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$WORK_DIR/area.ppd"
    echo "$WORK_DIR/area.ppd"
}

start_servers
cases=(
    "no border|0 0 595 842"
    "40 mm borders across, an inch down|113.4 72 481.9 770"
)
first=1
for entry in "${cases[@]}"; do
    label=${entry%%|*}
    read -r left bottom right top <<<"${entry#*|}"
    if [ "$first" = 0 ]; then
        cups_stop
        cups_start "$(queue_with_area "$left" "$bottom" "$right" "$top")" || exit 1
        trap print_cleanup EXIT
    fi
    first=0
    run_body 30 0 --frame --exit-after 1 || continue
    if ! cups_wait_pdfs 1 150; then
        fail "$label: no PDF arrived"
        continue
    fi
    check_page_place "$label" "$(cups_pdfs | head -n 1)" "$left" "$bottom" "$right" "$top"
done
finish
