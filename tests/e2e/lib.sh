# Helpers for the end-to-end tests: a private X server, the program's window, keys and
# captures. Source this file, then:
#   e2e_start_xvfb                starts Xvfb on a free display number, exports DISPLAY,
#                                 and stops it (and every program started) on exit; the
#                                 programs keep their data folder in the test's own
#                                 temporary folder (MICROMETRO_DATA_DIR), never the user's
#   e2e_need_tools BUILD NAME...  exits 1 unless BUILD/tests/NAME are built; sets
#                                 E2E_TOOL_NAME (NAME in upper case) to each one's path
#   e2e_start OUT PROGRAM ARGS..  starts a program with its standard output in OUT;
#                                 its process id is in E2E_PID
#   e2e_start_body OUT PROGRAM ARGS..
#                                 e2e_start, then finds the program's window (E2E_WINDOW;
#                                 exits 1 when none appears), prepares it and waits until
#                                 the program body says "ready"
#   e2e_echo_session BUILD        e2e_start_xvfb, then the echo body (BUILD/tests/
#                                 e2e_echo_body) by e2e_start_body, its output in E2E_OUT
#                                 and its page dumps ('.') in E2E_DUMP
#   e2e_find_window PID [NAME]    prints the id of the program's window (waits up to 10 s)
#   e2e_prepare_window ID         moves the window to (0,0) and gives it the focus
#   e2e_keys KEY...               types keys (xdotool names) into the focused window
#   e2e_capture ID FILE           writes a PNG of the window's contents
#   e2e_capture_equals ID PNG S   captures the window until it equals PNG pixel for pixel
#                                 (up to S seconds: a frame may still be on its way);
#                                 prints the number of differing pixels of the last try
#   e2e_window_size ID            prints "WIDTH HEIGHT" of the window
#   e2e_wait_size ID W H SECONDS  waits until the window has that size
#   e2e_wait_output OUT TEXT SECS waits until a line of OUT contains TEXT
#   e2e_wait_lines OUT LINE N SECS waits until OUT has at least N lines equal to LINE
#   e2e_wait_exit PID SECONDS     waits for the program to end; its status in E2E_STATUS
#                                 (false on time-out)
#   e2e_pass TEXT / e2e_fail TEXT report a check; e2e_finish exits 1 if any failed
#   e2e_check TEXT COMMAND...     runs COMMAND and reports TEXT as passed or failed
#   e2e_expect_same TEXT WANT GOT passes TEXT when GOT equals WANT, else fails saying both
#   e2e_stop TEXT                 reports TEXT as failed and exits 1 (the steps after it
#                                 need what failed)

E2E_XVFB_PID=""
E2E_PIDS=()
E2E_PID=""
E2E_STATUS=""
E2E_FAILURES=0

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    if [ -n "${E2E_TMP:-}" ]; then rm -rf "$E2E_TMP"; fi
}

e2e_start_xvfb() {
    local n=$((100 + RANDOM % 800)) tries=0
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
        n=$((n + 1))
    done
    E2E_TMP=$(mktemp -d /tmp/micrometro-e2e.XXXXXX)
    # -noreset: the server must not reset when its last client leaves between steps.
    Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    trap e2e_cleanup EXIT
    export DISPLAY=":$n"
    export MICROMETRO_DATA_DIR="$E2E_TMP/data"
    while ! xdpyinfo >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not start on :$n" >&2
            cat "$E2E_TMP/xvfb.log" >&2
            return 1
        fi
        sleep 0.1
    done
}

e2e_start() {
    local out="$1"
    shift
    "$@" >"$out" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
}

e2e_need_tools() {
    local build="$1" name path
    shift
    for name in "$@"; do
        path="$build/tests/$name"
        [ -x "$path" ] || {
            echo "missing $path"
            exit 1
        }
        printf -v "E2E_TOOL_${name^^}" '%s' "$path"
    done
}

e2e_start_body() {
    local out="$1"
    e2e_start "$@"
    E2E_WINDOW=$(e2e_find_window "$E2E_PID" Untitled) || {
        echo "FAIL: no window"
        cat "$out"
        exit 1
    }
    e2e_prepare_window "$E2E_WINDOW"
    e2e_wait_output "$out" ready 10 || e2e_fail "program body did not start"
}

e2e_echo_session() {
    e2e_need_tools "$1" e2e_echo_body
    e2e_start_xvfb
    E2E_OUT="$E2E_TMP/out.txt"
    export E2E_DUMP="$E2E_TMP/page.png"
    e2e_start_body "$E2E_OUT" "$E2E_TOOL_E2E_ECHO_BODY"
}

e2e_find_window() {
    local pid="$1" name="${2:-}" id="" tries=0
    while [ -z "$id" ] && [ "$tries" -lt 100 ]; do
        id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
        if [ -z "$id" ] && [ -n "$name" ]; then
            id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1 || true)
        fi
        [ -n "$id" ] || sleep 0.1
        tries=$((tries + 1))
    done
    [ -n "$id" ] || return 1
    echo "$id"
}

e2e_prepare_window() {
    local id="$1"
    # Without a window manager the window sits at (-1,-1): a capture would lose a row and
    # a column.
    timeout 5 xdotool windowmove --sync "$id" 0 0 >/dev/null 2>&1 || xdotool windowmove "$id" 0 0
    timeout 5 xdotool windowfocus --sync "$id" >/dev/null 2>&1 || xdotool windowfocus "$id"
    sleep 0.2
}

# Real key events through the server to the focused window (a key sent with --window is
# synthetic and its modifiers arrive in another order).
e2e_keys() {
    xdotool key --delay 40 "$@"
}

e2e_capture() {
    import -window "$1" "png:$2"
}

e2e_capture_equals() {
    local id="$1" expected="$2" seconds="$3" capture differing="" tries=0
    capture="$(mktemp --suffix=.png)"
    while :; do
        sleep 0.2
        e2e_capture "$id" "$capture"
        differing=$(compare -metric AE "$capture" "$expected" null: 2>&1 || true)
        tries=$((tries + 1))
        if [ "$differing" = "0" ] || [ "$tries" -ge $((seconds * 5)) ]; then break; fi
    done
    rm -f "$capture"
    echo "$differing"
    [ "$differing" = "0" ]
}

e2e_window_size() {
    xwininfo -id "$1" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w, h}'
}

e2e_wait_size() {
    local id="$1" want="$2 $3" seconds="$4" tries=0
    while [ "$(e2e_window_size "$id")" != "$want" ]; do
        tries=$((tries + 1))
        [ "$tries" -le $((seconds * 10)) ] || return 1
        sleep 0.1
    done
}

e2e_wait_output() {
    local out="$1" text="$2" seconds="$3" tries=0
    while ! grep -qF -- "$text" "$out"; do
        tries=$((tries + 1))
        [ "$tries" -le $((seconds * 20)) ] || return 1
        sleep 0.05
    done
}

e2e_wait_lines() {
    local out="$1" line="$2" count="$3" seconds="$4" tries=0
    while [ "$(grep -cxF -- "$line" "$out" || true)" -lt "$count" ]; do
        tries=$((tries + 1))
        [ "$tries" -le $((seconds * 20)) ] || return 1
        sleep 0.05
    done
}

e2e_wait_exit() {
    local pid="$1" seconds="$2" tries=0
    while kill -0 "$pid" 2>/dev/null; do
        # A finished child stays a zombie until waited for; kill -0 still finds it.
        if [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = "Z" ]; then break; fi
        tries=$((tries + 1))
        [ "$tries" -le $((seconds * 20)) ] || return 1
        sleep 0.05
    done
    E2E_STATUS=0
    wait "$pid" || E2E_STATUS=$?
}

e2e_pass() { echo "ok: $*"; }
e2e_fail() {
    echo "FAIL: $*"
    E2E_FAILURES=$((E2E_FAILURES + 1))
}
e2e_check() {  # e2e_check TEXT COMMAND...
    local text="$1"
    shift
    if "$@"; then e2e_pass "$text"; else e2e_fail "$text"; fi
}
e2e_expect_same() {
    if [ "$3" = "$2" ]; then e2e_pass "$1"; else e2e_fail "$1: got '$3', expected '$2'"; fi
}
e2e_stop() {
    e2e_fail "$*"
    e2e_finish
}
e2e_finish() {
    if [ "$E2E_FAILURES" -ne 0 ]; then
        echo "$E2E_FAILURES check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
