#!/usr/bin/env bash
# The runtime's mutable state lives in a few named records (a struct each, with a reset
# function, reset together by reset_runtime_records()): the runtime libraries' writable
# data symbols, by nm, must be those records and no more than 20 of them. Read-only tables
# (const, even where relocations put them in .data.rel.ro), guard variables of function
# statics, vtables and type information are not state.
# Usage: test_runtime_records.sh BUILD_DIR
set -uo pipefail
build=$1
layers=(core errors screen graphics display printer process)
most=20

# The named records, one line each: the symbol as nm -C prints it.
records=(
    "clocks"
    "data_writes"
    "error_state"
    "events"
    "frame_handshake"
    "frames"
    "gestures"
    "keyboard"
    "launch"
    "memory"
    "presentation"
    "print_jobs"
    "printer"
    "process"
    "random_numbers"
    "screen"
    "screen_tables"
    "strings"
    "trapped_keys"
    "variables"
)

found=$(for layer in "${layers[@]}"; do
    library="$build/libmicrometro_$layer.a"
    [ -f "$library" ] || { echo "missing $library" >&2; exit 1; }
    # --format=sysv: name | value | class | type | size | line | section
    nm -C --format=sysv "$library" | awk -F'|' '
        { class = $3; section = $7; name = $1
          gsub(/ /, "", class); gsub(/ /, "", section); sub(/ +$/, "", name) }
        class ~ /^[BbDd]$/ && section !~ /^\.data\.rel\.ro/ && section !~ /^\.rodata/ &&
        name !~ /^(guard variable for|vtable for|typeinfo for|typeinfo name for)/ { print name }'
done | sort -u) || exit 1

failures=0
count=0
while IFS= read -r symbol; do
    [ -n "$symbol" ] || continue
    count=$((count + 1))
    known=0
    for name in "${records[@]}"; do
        [ "$symbol" = "$name" ] && known=1
    done
    if [ "$known" = 0 ]; then
        echo "FAIL: new mutable data symbol in the runtime: $symbol (put it in a named record)"
        failures=$((failures + 1))
    fi
done <<<"$found"

# A record listed here but gone from the libraries: the list is out of date.
for name in "${records[@]}"; do
    if ! grep -qxF -- "$name" <<<"$found"; then
        echo "FAIL: listed record not found in the runtime libraries: $name"
        failures=$((failures + 1))
    fi
done

echo "mutable data symbols in the runtime libraries: $count"
if [ "$count" -gt "$most" ]; then
    echo "FAIL: more than $most"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "ok: only the named records"
[ "$failures" -eq 0 ]
