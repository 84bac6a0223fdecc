#!/usr/bin/env bash
# CPU use of the program while it waits for a key, at each waiting screen of an exercise:
# title, name entry, count choice, reading, verdict, statistics and the exit question.
# The real program runs under a private X server (Xvfb) and is driven there with real key
# events; at each screen its CPU time is read from /proc before and after a quiet spell.
# Prints one Markdown row per screen: the whole program, and the program thread alone
# (the one that waits for the key; the first thread the process starts).
# Usage: scripts/bench_waits.sh [BUILD_DIR]   (default build; needs micrometro and the
# tests' window_text, box_text and send_wm_delete there). BENCH_WAIT_SECONDS sets the
# spell (10 s).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$(realpath -m "${1:-build}")"
seconds="${BENCH_WAIT_SECONDS:-10}"
source tests/e2e/lib.sh
source tests/e2e/drill_lib.sh
drill_init "$dir/micrometro" "$dir"
drill_launch

hz=$(getconf CLK_TCK)
# CPU ticks (user + system) of the process, or of one of its threads.
process_ticks() { awk '{ print $14 + $15 }' "/proc/$DRILL_PID/stat"; }
thread_ticks() { awk '{ print $14 + $15 }' "/proc/$DRILL_PID/task/$1/stat"; }
# The program thread is the first one the process starts: the lowest id after the main
# thread's.
program_thread() {
    ls "/proc/$DRILL_PID/task" | sort -n | awk -v main="$DRILL_PID" '$1 != main { print; exit }'
}
percent() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }
verdict() { awk -v v="$1" 'BEGIN { print (v <= 1) ? "met" : "MISSED" }'; }

rows=()
# measure NAME: waits a moment for the screen to settle, then measures for $seconds.
measure() {
    sleep 1
    local thread p0 t0 w0 p1 t1 w1 wall whole own
    thread=$(program_thread)
    p0=$(process_ticks)
    t0=$(thread_ticks "$thread")
    w0=$(date +%s.%N)
    sleep "$seconds"
    p1=$(process_ticks)
    t1=$(thread_ticks "$thread")
    w1=$(date +%s.%N)
    wall=$(awk -v a="$w0" -v b="$w1" 'BEGIN { print b - a }')
    whole=$(percent $((p1 - p0)) "$wall")
    own=$(percent $((t1 - t0)) "$wall")
    rows+=("| $1 | $whole % | $own % | $(verdict "$own") |")
    echo "  $1: program $whole %, program thread $own %" >&2
}
stop() {
    echo "bench_waits: $1" >&2
    exit 1
}

echo "Measuring CPU at each waiting screen, ${seconds} s each..." >&2
drill_wait 23 "PER  TERMINARE PREMERE  F1" || stop "no title"
measure "title"
e2e_keys space
drill_wait 7 "^   NOME ALUNNO:\$" || stop "no name entry"
measure "name entry"
drill_enter_name bench || stop "no count choice"
measure "count choice"
drill_choose_count 10
drill_read_target 1 0 0 || stop "no reading"
measure "reading"
e2e_keys minus c s # one hundredth below the whole millimetres: always wrong
drill_wait 16 "PREMI UN TASTO PER CONTINUARE" || stop "no verdict"
measure "verdict"
e2e_keys space
drill_play_exercise 10 0 11 2 || stop "no exercise"
drill_wait any "^     STAMPARE I RISULTATI\? +\[S/N\]" || stop "no statistics"
measure "statistics"
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire" || stop "no exit question"
measure "exit question"
e2e_keys n
"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
e2e_wait_exit "$DRILL_PID" 10 || true

echo "| waiting screen | program CPU | program thread CPU | program thread <= 1 % of a core |"
echo "| --- | --- | --- | --- |"
printf '%s\n' "${rows[@]}"
