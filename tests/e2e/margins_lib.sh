# The printed page's place on a sheet, measured on the PDF a queue received: a page framed
# in full blocks (e2e_print_body --frame) has the page's own box as its ink's box. Source
# after print_lib.sh (Linux) or with PAGE_TEXT set (Windows).
#   check_page_place LABEL PDF LEFT_PT BOTTOM_PT RIGHT_PT TOP_PT
#       renders the PDF's first page at 300 dpi and checks, against the queue's imageable
#       area (the PPD's numbers, in points from the sheet's lower-left corner): the ink at
#       least 5 mm from every edge and inside the imageable area, a page of 2:3 (its
#       proportions kept), centred across, at the top of the free area, as large as fits
#       (it reaches the free area's sides or its bottom), and the frame's text read back.
# Reports with pass / fail (print_lib.sh) or e2e_pass / e2e_fail (lib.sh), whichever exist.

margins_report() { # ok|fail TEXT
    if declare -F e2e_pass >/dev/null; then
        if [ "$1" = ok ]; then e2e_pass "$2"; else e2e_fail "$2"; fi
    elif [ "$1" = ok ]; then pass "$2"; else fail "$2"; fi
}

check_page_place() {
    local label=$1 pdf=$2 left_pt=$3 bottom_pt=$4 right_pt=$5 top_pt=$6
    local work sheet
    work=$(mktemp -d /tmp/micrometro-margins.XXXXXX)
    sheet="$work/sheet.pgm"
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r300 -dFirstPage=1 -dLastPage=1 \
        -sOutputFile="$sheet" "$pdf" || {
        margins_report fail "$label: the PDF cannot be rendered"
        rm -rf "$work"
        return 1
    }
    local width height
    read -r width height <<<"$(identify -format '%w %h' "$sheet")"
    # The ink's box first; then the text read inside it (the PDF's page is a fraction of a
    # pixel taller than the 300 dpi raster that was sent, so the place is taken as found).
    local left right top bottom
    read -r _ left right top bottom <<<"$("$PAGE_TEXT" "$sheet" 21000 29700 0 0 0 0 | grep '^ink')"
    "$PAGE_TEXT" "$sheet" 21000 29700 0 0 0 0 --page-box "$left" "$top" "$right" "$bottom" \
        >"$work/text"
    echo "$label: sheet ${width}x$height, ink $left..$right x $top..$bottom"
    # The rules, in device pixels of the 300 dpi render (5 mm are 59.06 pixels).
    local verdict
    verdict=$(awk -v w="$width" -v h="$height" -v l="$left" -v r="$right" -v t="$top" \
        -v b="$bottom" -v al="$left_pt" -v ab="$bottom_pt" -v ar="$right_pt" -v at="$top_pt" '
        BEGIN {
            m = 5 * 300 / 25.4; s = 300 / 72
            # The free area: the imageable area less what lies within 5 mm of an edge.
            fl = al * s; if (fl < m) fl = m
            fr = ar * s; if (fr > w - m) fr = w - m
            ft = h - at * s; if (ft < m) ft = m
            fb = h - ab * s; if (fb > h - m) fb = h - m
            pw = r - l + 1; ph = b - t + 1
            bad = ""
            if (l < m || t < m || w - 1 - r < m || h - 1 - b < m) bad = bad " closer than 5 mm to an edge;"
            if (l < fl - 1 || r > fr + 1 || t < ft - 1 || b > fb + 1) bad = bad " outside the imageable area;"
            ratio = pw / ph
            if (ratio < 2 / 3 * 0.995 || ratio > 2 / 3 * 1.005) bad = bad sprintf(" proportions %.4f, not 2:3;", ratio)
            if ((l - fl) - (fr - r - 1) > 3 || (fr - r - 1) - (l - fl) > 3) bad = bad " not centred across;"
            if (t - ft > 2) bad = bad " not at the top;"
            if ((l - fl > 3) && (fb - b - 1 > 3)) bad = bad " smaller than the free area allows;"
            print bad == "" ? "ok" : bad
        }')
    if [ "$verdict" = ok ]; then
        margins_report ok "$label: the page is at least 5 mm from the edges, inside the imageable area, 2:3, centred, as large as fits"
    else
        margins_report fail "$label: the page is$verdict"
    fi
    local blocks sides row=1 bad_rows=0 line
    blocks=$(printf '#%.0s' $(seq 80))
    sides="#$(printf ' %.0s' $(seq 78))#"
    while IFS= read -r line; do
        [ "$row" -le 60 ] || break
        if [ "$row" = 1 ] || [ "$row" = 60 ]; then
            [ "$line" = "$blocks" ] || bad_rows=$((bad_rows + 1))
        else
            [ "$line" = "$sides" ] || bad_rows=$((bad_rows + 1))
        fi
        row=$((row + 1))
    done <"$work/text"
    if [ "$bad_rows" = 0 ]; then
        margins_report ok "$label: the framed page reads back row by row"
    else
        margins_report fail "$label: $bad_rows of the 60 rows do not read back"
    fi
    rm -rf "$work"
}
