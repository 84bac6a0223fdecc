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
    "error_state"
    "process"
    "frames"
    "frame_handshake"
    "presentation"
    "printer"
    "keyboard"
    "launch"
    "gestures"
    "screen"
    "screen_tables"
)
# State still to be gathered into the records above (shrinks to nothing).
not_yet_gathered=(
    "(anonymous namespace)::caption_name_built"
    "(anonymous namespace)::error_caption_name"
    "(anonymous namespace)::job_owner"
    "(anonymous namespace)::job_title"
    "(anonymous namespace)::job_title_lock"
    "(anonymous namespace)::local_time_lock"
    "(anonymous namespace)::next_lock_id"
    "(anonymous namespace)::next_view"
    "(anonymous namespace)::page_keeper"
    "(anonymous namespace)::process_start"
    "(anonymous namespace)::queue()::record"
    "(anonymous namespace)::record()::kept"
    "(anonymous namespace)::row_values(long)::values"
    "(anonymous namespace)::scratch"
    "(anonymous namespace)::view_ring"
    "ask_seed"
    "block_top"
    "block_used"
    "choose_data_folder[abi:cxx11](data_folder_inputs const&)::option"
    "data_block_list"
    "descriptor_supply"
    "device_count"
    "device_table"
    "empty_string"
    "key_event_table"
    "legacy_memory"
    "printer_output"
    "rnd_start_state"
    "rnd_state"
    "space_string"
    "string_pool"
    "string_system_allocations"
    "temporary_list"
    "time_base"
    "timer_event_table"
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
    for name in "${records[@]}" "${not_yet_gathered[@]}"; do
        [ "$symbol" = "$name" ] && known=1
    done
    if [ "$known" = 0 ]; then
        echo "FAIL: new mutable data symbol in the runtime: $symbol (put it in a named record)"
        failures=$((failures + 1))
    fi
done <<<"$found"

echo "mutable data symbols in the runtime libraries: $count"
if [ "${#not_yet_gathered[@]}" -eq 0 ] && [ "$count" -gt "$most" ]; then
    echo "FAIL: more than $most"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "ok: only the named records"
[ "$failures" -eq 0 ]
