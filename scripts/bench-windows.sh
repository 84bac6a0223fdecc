#!/usr/bin/env bash
# Prints the Windows program's performance figures, measured under Wine on this machine,
# beside the same figures of the Linux program measured in the same run and X server (Wine
# stands in for Windows: its OpenGL goes through the private X server to Mesa's software
# renderer, as the Linux program's does):
#   - start-up: from the start of the process to its window and to the title on it, over
#     ten starts spread over a wall-clock second (the program waits for the next second),
#     with Wine's services already running; and once with Wine not running at all,
#   - key to frame (median, 95th percentile) on a reading screen, with real key events,
#   - CPU use of the idle program waiting for a key on the reading screen (30 s), and of
#     the wineserver meanwhile,
#   - peak resident memory, and the sizes of the program, the zip and the installer.
# Usage: scripts/bench-windows.sh   (BENCH_KEYS: timed keys, 200; BENCH_BUILD_DIR: the
# Linux build of the measuring tools and the Linux program, build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools="$(realpath -m "${BENCH_BUILD_DIR:-build-bench}")"
keys="${BENCH_KEYS:-200}"
starts=10
idle_seconds=30

bash scripts/install-deps.sh test
source scripts/lib/packages.sh
install_packages wine wine64
bash scripts/build-windows.sh build-windows >/dev/null
cmake -S . -B "$tools" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tools" -j "$(nproc)" --target micrometro frame_probe window_text >/dev/null
exe="$root/build-windows/micrometro.exe"
probe="$tools/bench/frame_probe"
reader="$tools/tests/window_text"
export LC_ALL=C # the screen text holds code-page-437 bytes
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

source tests/e2e/lib.sh
source tests/windows/wine_lib.sh
wine_session
windows_program=$(wine_program "$exe")
linux_program="$tools/micrometro"

now_ms() { date +%s%3N; }
# start_program PROGRAM: starts it through the probe; sets pid, window, start_ms and the
# time to the mapped window.
start_program() {
    local line status=0
    start_ms=$(now_ms)
    line=$("$probe" start "$E2E_TMP/program.out" "$1") || status=$?
    read -r _ pid _ window _ mapped_ms _ <<<"$line"
    [ -n "$pid" ] && E2E_PIDS+=("$pid")
    if [ "$status" -ne 0 ]; then
        echo "the program showed no window: $line" >&2
        return 1
    fi
    # Without a window manager the Linux program's window sits at (-1,-1), partly off the
    # screen, where it cannot be read.
    xdotool windowmove "$window" 0 0 >/dev/null 2>&1 || true
}
stop_program() {
    kill "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}
# wait_row ROW TEXT [TRIES [PAUSE]]: until row ROW of the window reads TEXT.
wait_row() {
    local tries=0
    until "$reader" "$window" 2>/dev/null | sed -n "${1}p" | grep -qF -- "$2"; do
        tries=$((tries + 1))
        [ "$tries" -lt "${3:-150}" ] || {
            echo "row $1 never showed '$2'" >&2
            return 1
        }
        sleep "${4:-0.2}"
    done
}
title_row=(23 "PER  TERMINARE PREMERE  F1")
# Milliseconds from the start to the title (polled every 10 ms).
ms_to_title() {
    wait_row "${title_row[@]}" 3000 0.01
    echo $(($(now_ms) - start_ms))
}
sleep_to_phase() { # sleep_to_phase MS: until MS milliseconds past a wall-clock second
    local now=$((10#$(date +%N) / 1000000))
    local wait=$((($1 - now + 2000) % 1000))
    sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
}
median_and_max() { # numbers on standard input -> "MEDIAN MAX"
    sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[NR] }'
}
# measure_starts PROGRAM: title_times and mapped_times as "MEDIAN MAX".
measure_starts() {
    local mapped=() title=() i
    for i in $(seq 0 $((starts - 1))); do
        sleep_to_phase $((i * 1000 / starts + 50))
        start_program "$1"
        mapped+=("$mapped_ms")
        title+=("$(ms_to_title)")
        stop_program
    done
    mapped_times=$(printf '%s\n' "${mapped[@]}" | median_and_max)
    title_times=$(printf '%s\n' "${title[@]}" | median_and_max)
}

# CPU time of a whole process (all threads), in clock ticks.
cpu_ticks() { [ -n "$1" ] && awk '{ print $14 + $15 }' "/proc/$1/stat" || echo 0; }
percent() { # TICKS SECONDS -> percent of one core
    awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
# The wineserver of this session (server_pid): the one whose environment names its prefix.
server_pid=""
find_server() {
    local candidate
    for candidate in $(pgrep -x "wineserver|wineserver64" || true); do
        if tr '\0' '\n' <"/proc/$candidate/environ" 2>/dev/null |
            grep -qx "WINEPREFIX=$WINEPREFIX"; then
            server_pid=$candidate
        fi
    done
}
# measure_reading PROGRAM: types through to a reading, then idle_cpu, server_cpu, latency
# ("MEDIAN P95 MAX") and peak_mib.
measure_reading() {
    start_program "$1"
    e2e_prepare_window "$window"
    wait_row "${title_row[@]}"
    e2e_keys space
    wait_row 7 "NOME ALUNNO:"
    e2e_keys b e n c h Return
    wait_row 10 "CONFERMI ? [S/N]"
    e2e_keys s
    wait_row 9 "[ 10 ]     [ 20 ]"
    e2e_keys S
    wait_row 10 "MISURA DA IMPOSTARE:"
    sleep 1
    local program_before server_before program_after server_after
    program_before=$(cpu_ticks "$pid")
    server_before=$(cpu_ticks "$server_pid")
    local started=$SECONDS
    sleep "$idle_seconds"
    program_after=$(cpu_ticks "$pid")
    server_after=$(cpu_ticks "$server_pid")
    idle_cpu=$(percent $((program_after - program_before)) $((SECONDS - started)))
    server_cpu=$(percent $((server_after - server_before)) $((SECONDS - started)))
    "$probe" latency "$window" "$keys" >"$E2E_TMP/latency.txt" || {
        cat "$E2E_TMP/latency.txt" >&2
        exit 1
    }
    read -r _ median _ p95 _ max _ <<<"$(tail -n 1 "$E2E_TMP/latency.txt")"
    latency="$median $p95 $max"
    peak_mib=$(($(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status") / 1024))
    stop_program
}

echo "Windows program: one start with Wine stopped..."
wine_stop
wineserver -p >/dev/null 2>&1
find_server
start_program "$windows_program"
cold="$(ms_to_title) ms (window $mapped_ms ms)"
stop_program
echo "Windows program: $starts starts, a reading, $keys keys..."
measure_starts "$windows_program"
read -r w_title_median w_title_max <<<"$title_times"
read -r w_mapped_median w_mapped_max <<<"$mapped_times"
measure_reading "$windows_program"
w_idle=$idle_cpu w_server=$server_cpu w_peak=$peak_mib
read -r w_median w_p95 w_max <<<"$latency"
# The Linux program's figures in the same run, for comparison. They run apart (in the
# background, so that a failure stops only them): the Windows figures are printed whatever
# happens here.
echo "Linux program: $starts starts, a reading, $keys keys..."
(
    measure_starts "$linux_program"
    echo "l_title_times='$title_times' l_mapped_times='$mapped_times'" >"$E2E_TMP/linux-figures"
    server_pid=""
    measure_reading "$linux_program"
    echo "l_idle=$idle_cpu l_peak=$peak_mib l_latency='$latency'" >>"$E2E_TMP/linux-figures"
) &
l_title_times="- -" l_mapped_times="- -" l_idle="-" l_peak="-" l_latency="- - -"
if wait $!; then
    source "$E2E_TMP/linux-figures"
else
    echo "the Linux program's figures could not be measured here (see scripts/bench.sh)" >&2
fi
read -r l_title_median l_title_max <<<"$l_title_times"
read -r l_mapped_median l_mapped_max <<<"$l_mapped_times"
read -r l_median l_p95 l_max <<<"$l_latency"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- The figures, as a Markdown table. ----
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "met" : "MISSED" }'; }
row() { printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "${3:-}" "${4:-}" "${5:-}"; }
size_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.2f", b / 1000000 }'; }
exe_mb=$(size_mb "$exe")
echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "Wine $(dpkg-query -W -f='${Version}' wine64); load average (1, 5, 15 min) before / after:" \
    "$load_before / $load_after"
echo
row "figure" "Windows program under Wine" "Linux program, same run" "target" "verdict (Windows)"
row "---" "---" "---" "---" "---"
row "start-up to the title, median of $starts starts (maximum)" \
    "$w_title_median ms ($w_title_max ms)" "$l_title_median ms ($l_title_max ms)" "< 1500 ms" \
    "$(verdict "$w_title_median" 1500)"
row "start-up to the window, median (maximum)" "$w_mapped_median ms ($w_mapped_max ms)" \
    "$l_mapped_median ms ($l_mapped_max ms)"
row "start-up to the title, Wine not running" "$cold"
row "key to frame, median of $keys keys" "$w_median ms" "$l_median ms" "< 40 ms" \
    "$(verdict "$w_median" 40)"
row "key to frame, 95th percentile (maximum)" "$w_p95 ms ($w_max ms)" "$l_p95 ms ($l_max ms)"
row "idle CPU waiting for a key, over $idle_seconds s" "$w_idle % of a core" \
    "$l_idle % of a core" "< 3 %" "$(verdict "$w_idle" 3)"
row "wineserver's CPU meanwhile" "$w_server % of a core"
row "peak resident memory (VmHWM)" "$w_peak MiB" "$l_peak MiB"
row "micrometro.exe" "$exe_mb MB" "" "<= 3 MB" "$(verdict "$exe_mb" 3)"
row "micrometro-windows.zip" "$(size_mb build-windows/micrometro-windows.zip) MB"
row "micrometro-setup.exe" "$(size_mb build-windows/micrometro-setup.exe) MB"
