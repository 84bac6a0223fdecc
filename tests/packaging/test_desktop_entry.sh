#!/usr/bin/env bash
# The desktop entry: valid for the desktop (desktop-file-validate, when installed), and
# every action's command line one that the program takes without a word of complaint.
# Usage: test_desktop_entry.sh PATH_TO_micrometro
set -uo pipefail
cd "$(dirname "$0")/../.."
program=$1
entry=packaging/micrometro.desktop
failures=0
if command -v desktop-file-validate >/dev/null; then
    if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
        echo "ok: desktop-file-validate"
    else
        echo "FAIL: desktop-file-validate: $out"
        failures=$((failures + 1))
    fi
fi
actions=$(sed -n 's/^Actions=//p' "$entry" | tr ';' ' ')
[ -n "$actions" ] || { echo "FAIL: no actions"; exit 1; }
for action in $actions; do
    exec_line=$(sed -n "/^\[Desktop Action $action\]/,/^\[/s/^Exec=//p" "$entry")
    name=$(sed -n "/^\[Desktop Action $action\]/,/^\[/s/^Name=//p" "$entry")
    read -r -a words <<<"$exec_line"
    if [ "${words[0]-}" != micrometro ] || [ -z "$name" ]; then
        echo "FAIL: action $action: Name '$name', Exec '$exec_line'"
        failures=$((failures + 1))
        continue
    fi
    said=$("$program" "${words[@]:1}" --version 2>&1 >/dev/null)
    if [ -z "$said" ]; then
        echo "ok: \"$name\": micrometro ${words[*]:1}"
    else
        echo "FAIL: \"$name\": $said"
        failures=$((failures + 1))
    fi
done
for wanted in "Con spiegazioni" Guidato Lettura Misto; do
    grep -qx "Name=$wanted" "$entry" || { echo "FAIL: no action \"$wanted\""; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ]
