#!/usr/bin/env bash
# Random-key soak of the real program under a private X server: thousands of real key
# events in batches (letters, digits, the four setting keys, Enter, Backspace, function
# and cursor keys, lock keys, Pause, Shift/Ctrl/Alt combinations, bursts with no delay that
# overrun the 15-key buffer, one key repeated as when held down, settings driven far off
# the scale), with short guided stretches so that every screen of the drill is reached.
# Checks: the program never dies from a signal or a non-zero status; runtime error dialogs
# answered Yes let it go on, and no other message box appears; every 20 s and at the end
# F1 still brings the exit question within seconds (no hang); resident memory grows by
# less than 8 MiB from a sample after each run's warm-up to its last sample; F1, S and a
# key still end it with status 0.
# The closing keys (Alt+F4, Ctrl+Break, Ctrl+Scroll Lock) are never typed and F1 comes
# with N. Still, a dialog that takes the focus in the middle of a batch sees the keys
# meant for the drill (N or Escape answer No), and an S still buffered when F1 arrives
# answers the exit question: the program then ends in order, is started again, and the
# orderly ends are counted. Before F1 the test waits until the program is idle, so that
# no key typed earlier is left to answer the question; F1 is tried three times.
# Usage: test_soak_random_keys.sh PATH_TO_micrometro BUILD_DIR
# Environment: SOAK_SEED (random seed, printed), SOAK_KEYS (default 4000), SOAK_SECONDS
# (time limit of the key phase, default 150), SOAK_LOG (file: one line per batch with
# the keys and the memory figures), SOAK_MEMORY_CHECK=0 (no memory check: for a program
# built with a sanitizer, whose own records grow with every access).
set -uo pipefail
program="$1"
build_dir="$2"
reader="$build_dir/tests/screen_text"
[ -x "$reader" ] || { echo "missing $reader"; exit 1; }
source "$(dirname "$0")/lib.sh"
export LC_ALL=C # the screen text holds code-page-437 bytes

seed=${SOAK_SEED:-$(($(date +%s) % 32768))}
total_keys=${SOAK_KEYS:-4000}
key_seconds=${SOAK_SECONDS:-150}
rss_limit_kib=$((8 * 1024))
RANDOM=$seed
echo "seed $seed (SOAK_SEED=$seed repeats the key choices), up to $total_keys keys in $key_seconds s"

e2e_start_xvfb || exit 1
# A printed report must never reach a real printer: no printing server at this address.
export CUPS_SERVER="$E2E_TMP/no-printing-server.sock"

pid=""
window=""
runs=0
orderly_ends=0
dialogs_answered=0
keys_sent=0
probes=0
rss_first=""
rss_last=""
rss_keys=0
run_growth=()
batch=()
typed=()

# /proc is read with shell built-ins only: starting a process costs a lot on a busy machine.
proc_status() { # proc_status FIELD: the value of a line of /proc/$pid/status
    local key value rest
    while read -r key value rest; do
        [ "$key" = "$1:" ] && echo "$value" && return 0
    done <"/proc/$pid/status"
} 2>/dev/null

alive() { # running, and not a zombie waiting to be reaped
    local stat=""
    read -r stat 2>/dev/null <"/proc/$pid/stat" || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

screen() { # a capture of a window that has just gone would wait for ever
    timeout 10 import -window "$window" "png:$E2E_TMP/screen.png" 2>/dev/null &&
        "$reader" "$E2E_TMP/screen.png"
}

wait_screen() { # wait_screen TEXT SECONDS: until a row of the window shows TEXT
    local tries=0
    until screen | grep -qF -- "$1"; do
        tries=$((tries + 1))
        [ "$tries" -le $(($2 * 5)) ] || return 1
        sleep 0.2
    done
}

show_screen() { screen | grep -v '^ *$' | sed 's/^/    |/'; }

type_batch() { # type_batch DELAY_MS: types the keys in batch
    [ "${#batch[@]}" -gt 0 ] || return 0
    xdotool key --delay "$1" "${batch[@]}" 2>/dev/null
    keys_sent=$((keys_sent + ${#batch[@]}))
    rss_keys=$((rss_keys + ${#batch[@]}))
    typed=("${batch[@]}")
    batch=()
}

repeat_key() { # repeat_key KEY COUNT: adds KEY to the batch COUNT times
    local i
    for ((i = 0; i < $2; i++)); do batch+=("$1"); done
}

# ---- Message boxes (top-level windows beside ours: no window manager runs) ----
dialog_ids() {
    xwininfo -root -children 2>/dev/null |
        awk '/"(Unhandled Error #|Critical Error #|Alert)/ {print $1}'
}

# Runtime errors are answered Yes; any other box (a critical error, an internal "Alert")
# is a finding. Answering one may bring the next, so this goes on until none is left.
answer_dialogs() {
    local id name round answered=0
    for round in 1 2 3 4 5 6 7 8 9 10; do
        local ids
        ids=$(dialog_ids)
        [ -n "$ids" ] || break
        for id in $ids; do
            name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
            timeout 5 xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
            case "$name" in
            "Unhandled Error #"*)
                xdotool key y
                dialogs_answered=$((dialogs_answered + 1))
                ;;
            *)
                e2e_fail "unexpected message box '$name' after $keys_sent keys"
                xdotool key Return
                ;;
            esac
        done
        answered=1
        sleep 0.3
    done
    if [ "$answered" -eq 1 ] && alive; then
        timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
    fi
    return 0
}

# ---- Runs of the program ----
sample_memory() {
    local now
    alive || return 0
    now=$(proc_status VmRSS)
    [ -n "$now" ] || return 0
    if [ -z "$rss_first" ]; then
        rss_first=$now
        rss_keys=0
    else
        rss_last=$now
    fi
}

close_run_memory() { # keeps the growth of a run that typed enough keys to tell
    if [ -n "$rss_first" ] && [ -n "$rss_last" ] && [ "$rss_keys" -ge 200 ]; then
        run_growth+=("$runs:$rss_first:$rss_last:$rss_keys")
    fi
    rss_first=""
    rss_last=""
    rss_keys=0
}

# Starts the program and warms it up before the first memory sample: into a reading, a
# few settings, and every presentation (Alt+Enter five times) twice over, since the
# graphics driver's buffers for a full-screen window come and go with it and leave the
# heap larger. Alt+Enter is typed nowhere else.
start_program() {
    local cycle
    close_run_memory
    # One malloc arena: memory that the printing and data threads' own arenas keep after a
    # page (glibc returns little of it) would otherwise pass for a leak.
    e2e_start "$E2E_TMP/program-$runs.out" env MALLOC_ARENA_MAX=1 "$program"
    pid=$E2E_PID
    runs=$((runs + 1))
    window=$(e2e_find_window "$pid" Micrometro) || { e2e_fail "run $runs: no window"; return 1; }
    e2e_prepare_window "$window"
    wait_screen "PER  TERMINARE PREMERE  F1" 15 || { e2e_fail "run $runs: no title screen"; return 1; }
    batch=(space r o s s i Return s S plus asterisk minus slash)
    type_batch 30
    for cycle in 1 2; do
        batch=(alt+Return alt+Return alt+Return alt+Return alt+Return)
        type_batch 300
    done
    e2e_wait_size "$window" 640 350 10 || { e2e_fail "run $runs: not back to 640x350"; return 1; }
    sleep 1
    sample_memory
}

# An ended program must have ended in order (status 0); it is then started again.
check_alive() {
    alive && return 0
    e2e_wait_exit "$pid" 5 || true
    if [ "$E2E_STATUS" -eq 0 ]; then
        orderly_ends=$((orderly_ends + 1))
    else
        e2e_fail "run $runs ended with status $E2E_STATUS after $keys_sent keys; its output:"
        tail -n 20 "$E2E_TMP/program-$((runs - 1)).out" | sed 's/^/    |/'
    fi
    start_program
}

cpu_ticks() { # user and system time of the program so far, in clock ticks
    local stat="" fields
    read -r stat 2>/dev/null <"/proc/$pid/stat" || return 1
    read -r -a fields <<<"${stat##*) }"
    echo $((fields[11] + fields[12]))
}

# Until the program has worked through the keys typed so far (at most 10 s): the exit
# question reads the key buffer, and a key typed before F1 but still waiting there would
# answer it at once. A program built with ThreadSanitizer never looks idle (its display
# loop alone takes most of a core there): for it this is a 10 s wait, which is more than
# its fifteen buffered keys need.
wait_until_idle() {
    local before after tries
    before=$(cpu_ticks) || return 0
    for ((tries = 0; tries < 20; tries++)); do
        sleep 0.5
        after=$(cpu_ticks) || return 0
        [ $((after - before)) -le 5 ] && return 0 # at most a tenth of a core
        before=$after
    done
}

# Whatever the drill is doing, F1 brings its exit question within seconds.
# ask_to_leave ANSWER: F1, then ANSWER to the question once it shows.
ask_to_leave() {
    local attempt
    for attempt in 1 2 3; do
        check_alive || return 1
        answer_dialogs
        wait_until_idle
        xdotool key shift # ends a pause, stores nothing
        sleep 0.2
        if screen | grep -qF "Press any key to continue"; then
            xdotool key x # the end prompt, after F1 and S: this run ends here
            sleep 1
            continue
        fi
        xdotool key F1
        if wait_screen "Vuoi VERAMENTE uscire?" 5; then
            xdotool key "$1"
            return 0
        fi
        [ -n "$(dialog_ids)" ] && continue # a dialog came up just before F1
        alive || continue
        echo "no exit question 5 s after F1 (after $keys_sent keys, attempt $attempt)"
    done
    e2e_fail "no exit question after three attempts (after $keys_sent keys); the screen:"
    show_screen
    return 1
}

probe() { # the question is left with N
    ask_to_leave n || return 1
    probes=$((probes + 1))
}

# F1, S and a key end the program with status 0. A key still buffered may answer the
# question before S does: a run that then ends is started again, one that goes on is
# asked again.
leave_in_order() {
    local attempt
    for attempt in 1 2 3; do
        ask_to_leave s || return 1
        if wait_screen "Press any key to continue" 5; then
            xdotool key space
            if e2e_wait_exit "$pid" 5; then
                e2e_check "F1, S and a key end the program with status 0 (was $E2E_STATUS)" \
                    test "$E2E_STATUS" -eq 0
            else
                e2e_fail "the program did not end after F1, S and a key"
            fi
            return 0
        fi
        sleep 1
    done
    e2e_fail "no end prompt after F1 and S in three attempts; the screen:"
    show_screen
}

# ---- The keys ----
letters=(a b c d e f g h i j k l m n o p q r s t u v w x y z)
digits=(0 1 2 3 4 5 6 7 8 9)
setting=(plus minus asterisk slash KP_Add KP_Subtract KP_Multiply KP_Divide)
named=(Return BackSpace space Tab Escape Delete Insert Home End Prior Next Up Down Left Right
    KP_Enter period comma semicolon apostrophe bracketleft backslash grave equal)
functions=(F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12)
locks=(Caps_Lock Num_Lock Scroll_Lock Pause)

# pick LIST: one element in $picked. No subshells: the seed alone fixes the choices.
picked=""
pick() {
    local -n list=$1
    picked=${list[RANDOM % ${#list[@]}]}
}

# One random key in $picked: never F1, a closing combination or Alt+Enter.
random_key() {
    local r=$((RANDOM % 100)) mods
    if [ "$r" -lt 30 ]; then
        pick letters
    elif [ "$r" -lt 38 ]; then
        pick letters
        picked=${picked^^}
    elif [ "$r" -lt 46 ]; then
        pick digits
    elif [ "$r" -lt 64 ]; then
        pick setting
    elif [ "$r" -lt 76 ]; then
        pick named
    elif [ "$r" -lt 83 ]; then
        pick functions
    elif [ "$r" -lt 85 ]; then
        pick locks # alone: Scroll Lock and Pause with Ctrl would be Break
    else
        case $((RANDOM % 6)) in
        0 | 1) mods=shift ;;
        2) mods=ctrl ;;
        3) mods=alt ;;
        4) mods=ctrl+shift ;;
        *) mods=alt+shift ;;
        esac
        case $((RANDOM % 4)) in
        0) pick digits ;;
        1) pick functions ;;
        2) pick named ;;
        *) pick letters ;;
        esac
        case "$mods+$picked" in
        *alt*+F4 | *alt*+Return | *alt*+KP_Enter) pick letters ;;
        esac
        picked="$mods+$picked"
    fi
}

fill_random() { # fill_random COUNT
    local i
    for ((i = 0; i < $1; i++)); do
        random_key
        batch+=("$picked")
    done
}

# ---- The soak ----
start_program || {
    e2e_finish
    exit 1
}
started=$SECONDS
next_probe=$((SECONDS + 20))
batches=0
while [ "$keys_sent" -lt "$total_keys" ] && [ $((SECONDS - started)) -lt "$key_seconds" ]; do
    batches=$((batches + 1))
    kind=$((RANDOM % 20))
    case $kind in
    0 | 1) # mashing: a burst with no delay overruns the key buffer
        fill_random $((40 + RANDOM % 40))
        type_batch 0
        ;;
    2) # one key as if held down
        random_key
        repeat_key "$picked" $((20 + RANDOM % 30))
        type_batch 0
        ;;
    3) # towards a reading: title, name, confirmation, count
        batch=(space r o s s i Return s S)
        type_batch 30
        fill_random 10
        type_batch 8
        ;;
    4) # readings confirmed (C, S, a key), towards the statistics and the report
        count=$((4 + RANDOM % 8))
        for ((i = 0; i < count; i++)); do batch+=(plus c s x); done
        batch+=(n)
        type_batch 15
        ;;
    5) # keys that would drive the setting far off the scale (it stops at its ends; any
       # dialog is answered Yes), then the reading ends
        batch=(space r o s s i Return s S)
        type_batch 30
        if [ $((RANDOM % 2)) -eq 0 ]; then
            repeat_key asterisk 250
        else
            repeat_key slash 250
        fi
        type_batch 12
        answer_dialogs
        batch=(c s x)
        type_batch 50
        ;;
    6) # F1 and N, once the buffer has drained
        sleep 0.3
        batch=(F1)
        type_batch 100
        sleep 0.2
        batch=(n)
        type_batch 20
        ;;
    *)
        fill_random $((15 + RANDOM % 25))
        type_batch $((2 + RANDOM % 14))
        ;;
    esac
    answer_dialogs
    check_alive || break
    sample_memory
    if [ -n "${SOAK_LOG:-}" ]; then
        echo "$batches $kind $keys_sent run $runs rss ${rss_last:-$rss_first}" \
            "data $(proc_status VmData) keys ${typed[*]}" >>"$SOAK_LOG"
    fi
    if [ "$SECONDS" -ge "$next_probe" ]; then
        probe || break
        next_probe=$((SECONDS + 20))
    fi
done
echo "keys: $keys_sent in $batches batches and $((SECONDS - started)) s; runs: $runs" \
    "(orderly ends: $orderly_ends); error dialogs answered: $dialogs_answered"

e2e_check "at least half the keys were typed in time ($keys_sent)" \
    test "$keys_sent" -ge $((total_keys / 2))
e2e_check "at most 10 orderly ends during the soak ($orderly_ends)" test "$orderly_ends" -le 10

# Still responsive after the soak.
probe && e2e_pass "F1 still brings the exit question (probes passed: $probes)"
sample_memory
close_run_memory
[ "${SOAK_MEMORY_CHECK:-1}" = 0 ] && run_growth=() && echo "memory not checked"
for entry in "${run_growth[@]}"; do
    IFS=: read -r run first last keys <<<"$entry"
    e2e_check "run $run: resident memory $first KiB -> $last KiB over $keys keys" \
        test $((last - first)) -lt "$rss_limit_kib"
done
[ "${#run_growth[@]}" -gt 0 ] || [ "${SOAK_MEMORY_CHECK:-1}" = 0 ] ||
    e2e_fail "no run lasted long enough to measure its memory"

# And it still ends in order.
sleep 1
leave_in_order
e2e_finish
