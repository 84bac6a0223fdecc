#!/usr/bin/env bash
# The ways the program ends, on the real program under a private X server: the window's
# close request (the window stays until the process ends, status 0 within a second, also
# under a burst of close requests), and F1, "S" and one key at the end prompt (status 0).
# Usage: test_exit_paths.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
program="$1"
build_dir="$2"
closer="$build_dir/tests/send_window_close"
[ -x "$closer" ] || { echo "missing $closer"; exit 1; }

display_number=$((200 + RANDOM % 500))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display_number"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Starts the program and waits for its window; sets program_pid and window.
start_program() {
  "$program" >/dev/null 2>&1 &
  program_pid=$!
  window="$(timeout 20 xdotool search --sync --name '^Untitled$' | head -n 1)"
  [ -n "$window" ] || { fail "no window titled Untitled"; return 1; }
  sleep 1  # let the program reach its title screen
}

# Waits up to $1 tenths of a second for the program to end; sets status to its exit
# status, or to "running".
wait_for_end() {
  for _ in $(seq "$1"); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$program_pid" 2>/dev/null; then status=running; return; fi
  status=0
  wait "$program_pid" || status=$?
  program_pid=""
}

# 1. Close requests: the window survives until the process ends with status 0.
if start_program; then
  "$closer" "$window" 200
  alive_checks=0
  while kill -0 "$program_pid" 2>/dev/null; do
    if ! xwininfo -id "$window" >/dev/null 2>&1 && kill -0 "$program_pid" 2>/dev/null; then
      fail "window destroyed while the process still runs"; break
    fi
    alive_checks=$((alive_checks + 1))
    [ "$alive_checks" -lt 100 ] || break
    sleep 0.01
  done
  wait_for_end 10
  [ "$status" = 0 ] && echo "ok: close request ends the program with status 0" ||
    fail "after close requests: $status"
fi

# 2. F1, then S at the exit question, then one key at the end prompt.
if start_program; then
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" F1
  sleep 0.5
  xdotool key --window "$window" s
  sleep 0.8
  wait_for_end 1
  [ "$status" = running ] || fail "ended before the key at the end prompt: $status"
  xdotool key --window "$window" x
  wait_for_end 30
  [ "$status" = 0 ] && echo "ok: F1, S and a key end the program with status 0" ||
    fail "after F1, S and a key: $status"
fi

[ "$failures" -eq 0 ] || exit 1
echo "all exit path checks passed"
