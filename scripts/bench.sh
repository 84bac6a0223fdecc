#!/usr/bin/env bash
# Builds a Release build in build-bench and prints the program's performance figures from
# one run on this machine:
#   - frame build time of a changed and an unchanged mode-9 page (bench_frame_builder),
#   - full redraw time of the reading screen (bench_reading_redraw),
#   - start-up time to the first frame, over ten starts spread over a wall-clock second,
#   - key-to-frame latency end to end (median and 95th percentile) on the reading screen,
#   - CPU use of the idle program waiting for a key on the reading screen (30 s),
#   - CPU use at each waiting screen of an exercise (scripts/bench_waits.sh),
#   - peak resident memory of the program after all of the above.
# The program runs under a private X server (Xvfb) and is driven with real key events.
# Usage: scripts/bench.sh [--all]   (--all also runs every benchmark program in full)
# BENCH_BUILD_DIR names another build folder; BENCH_KEYS the number of timed keys (200).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
dir="$(realpath -m "${BENCH_BUILD_DIR:-build-bench}")"
keys="${BENCH_KEYS:-200}"
starts=10
idle_seconds=30

bash scripts/install-deps.sh test
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "$(nproc)" --target micrometro bench_frame_builder \
  bench_reading_redraw frame_probe screen_text window_text box_text send_wm_delete
if [ "${1:-}" = "--all" ]; then
  cmake --build "$dir" -j "$(nproc)"
fi
program="$dir/micrometro"
probe="$dir/bench/frame_probe"
reader="$dir/tests/screen_text"
export LC_ALL=C  # the screen text holds code-page-437 bytes

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- Benchmarks: median of 5 repetitions, wall-clock and CPU time. ----
# bench_lines PROGRAM FILTER: prints "NAME REAL_MS CPU_MS" for each median row.
bench_lines() {
  "$1" --benchmark_filter="$2" --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1);
      unit = $5; gsub(/"/, "", unit);
      to_ms = unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "ms" ? 1 : 1000;
      printf "%s %.4f %.4f\n", $1, $3 * to_ms, $4 * to_ms }'
}
bench_out=$(mktemp)
trap 'rm -f "$bench_out"' EXIT
echo "Running benchmarks..."
bench_lines "$dir/bench/bench_frame_builder" 'BM_mode9_(changed|unchanged)' >>"$bench_out"
bench_lines "$dir/bench/bench_reading_redraw" 'BM_reading_' >>"$bench_out"
bench_value() { awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$bench_out"; }
if [ "${1:-}" = "--all" ]; then
  for b in "$dir"/bench/bench_*; do [ -x "$b" ] && "$b"; done
fi

# ---- The real program under a private X server. ----
source tests/e2e/lib.sh
trap 'rm -f "$bench_out"; e2e_cleanup' EXIT
e2e_start_xvfb

# start_program: starts the drill through the probe; sets pid, window and the times.
start_program() {
  local line status=0
  line=$("$probe" start "$E2E_TMP/program.out" "$program") || status=$?
  read -r _ pid _ window _ mapped_ms _ first_frame_ms <<<"$line"
  [ -n "$pid" ] && E2E_PIDS+=("$pid")
  if [ "$status" -ne 0 ]; then
    echo "the program showed no first frame: $line" >&2
    return 1
  fi
}
stop_program() {
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}

# Start-up waits for the next wall-clock second, so its time depends on when in the second
# the program starts: the starts are spread evenly over the second.
sleep_to_phase() {  # sleep_to_phase MS: until MS milliseconds past a wall-clock second
  local now_ms=$((10#$(date +%N) / 1000000))
  local wait=$((($1 - now_ms + 2000) % 1000))
  sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
}
echo "Starting the program $starts times..."
startup_times=()
for i in $(seq 0 $((starts - 1))); do
  sleep_to_phase $((i * 1000 / starts + 50))
  start_program
  startup_times+=("$first_frame_ms")
  stop_program
done
startup_sorted=$(printf '%s\n' "${startup_times[@]}" | sort -g)
startup_median=$(sed -n "$(((starts + 1) / 2))p" <<<"$startup_sorted")
startup_max=$(tail -n 1 <<<"$startup_sorted")

start_program
e2e_prepare_window "$window"
row() {
  e2e_capture "$window" "$E2E_TMP/screen.png"
  "$reader" "$E2E_TMP/screen.png" | sed -n "${1}p"
}
wait_row() {
  local tries=0
  until row "$1" | grep -qF -- "$2"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      echo "row $1 never showed '$2'" >&2
      return 1
    fi
    sleep 0.2
  done
}
echo "Typing through to a reading..."
wait_row 23 "PER  TERMINARE PREMERE  F1"
e2e_keys space
wait_row 7 "NOME ALUNNO:"
e2e_keys b e n c h Return
wait_row 10 "CONFERMI ? [S/N]"
e2e_keys s
wait_row 9 "[ 10 ]     [ 20 ]"
e2e_keys S
wait_row 10 "MISURA DA IMPOSTARE:"
sleep 1

# CPU time of the whole process (all threads), in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
echo "Measuring idle CPU use over $idle_seconds s..."
ticks_before=$(cpu_ticks)
wall_before=$(date +%s.%N)
sleep "$idle_seconds"
ticks_after=$(cpu_ticks)
wall_after=$(date +%s.%N)
idle_cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" \
  -v w0="$wall_before" -v w1="$wall_after" 'BEGIN { printf "%.2f", 100 * t / hz / (w1 - w0) }')

echo "Timing $keys keys..."
"$probe" latency "$window" "$keys" >"$E2E_TMP/latency.txt" || {
  cat "$E2E_TMP/latency.txt" >&2
  exit 1
}
read -r _ latency_median _ latency_p95 _ latency_max _ <<<"$(tail -n 1 "$E2E_TMP/latency.txt")"
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
stop_program
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- The figures, as a Markdown table. ----
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v < t) ? "met" : "MISSED" }'; }
row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "${3:-}" "${4:-}"; }
m9c=$(bench_value BM_mode9_changed 3)
m9u=$(bench_value BM_mode9_unchanged 3)
redraw=$(bench_value BM_reading_full_redraw 3)
with_frame=$(bench_value BM_reading_redraw_and_frame 3)
echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "Load average (1, 5, 15 min) before / after: $load_before / $load_after"
echo
row "figure" "value" "target" "verdict"
row "---" "---" "---" "---"
row "frame build, mode-9 page changed (CPU time)" "$m9c ms" "< 0.3 ms" "$(verdict "$m9c" 0.3)"
row "frame build, mode-9 page unchanged (CPU time)" "$m9u ms"
row "full redraw of the reading screen (CPU time)" "$redraw ms" "< 1 ms" "$(verdict "$redraw" 1)"
row "full redraw of the reading screen and its frame (CPU time)" "$with_frame ms"
row "key to frame, median of $keys keys (Xvfb)" "$latency_median ms" "< 40 ms" \
  "$(verdict "$latency_median" 40)"
row "key to frame, 95th percentile (maximum)" "$latency_p95 ms ($latency_max ms)"
row "idle CPU waiting for a key, over $idle_seconds s" "$idle_cpu % of a core" "< 3 %" \
  "$(verdict "$idle_cpu" 3)"
row "peak resident memory (VmHWM)" "$((peak_kib / 1024)) MiB"
row "start-up to first frame, median of $starts starts (maximum)" \
  "$startup_median ms ($startup_max ms)" "< 1500 ms" "$(verdict "$startup_max" 1500)"

echo
echo "CPU while the program waits for a key, at each waiting screen:"
echo
bash scripts/bench_waits.sh "$dir"
