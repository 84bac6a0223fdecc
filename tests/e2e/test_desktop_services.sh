#!/usr/bin/env bash
# The desktop services under a private X server: the message box (found by its caption,
# answered with the keys Y, N, Enter, Escape and with a mouse click) and the keyboard's
# lock toggles and held modifiers.
# Usage: test_message_box.sh PATH_TO_micrometro BUILD_DIR
set -euo pipefail
build_dir="$2"
probe="$build_dir/tests/message_box_probe"
keys_probe="$build_dir/tests/keyboard_state_probe"
for tool in "$probe" "$keys_probe"; do [ -x "$tool" ] || { echo "missing $tool"; exit 1; }; done

display_number=$((200 + RANDOM % 500))
while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
  display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

failures=0
# answer CAPTION KIND ACTION EXPECTED: shows a box, acts on it, checks the printed answer.
answer() {
  local caption="$1" kind="$2" action="$3" expected="$4" out window
  out="$(mktemp)"
  "$probe" "$caption" $'First line\nSecond line' "$kind" >"$out" &
  local pid=$!
  window="$(xdotool search --sync --name "^${caption}\$" | head -n 1)"
  sleep 0.2
  case "$action" in
    click-yes)
      # Yes is the left one of the two buttons on the bottom row.
      eval "$(xdotool getwindowgeometry --shell "$window")"
      xdotool mousemove --window "$window" $((WIDTH / 2 - 46)) $((HEIGHT - 24)) click 1 || true ;;
    # Typed through the server as a person would: the box took the keyboard focus.
    *) xdotool key "$action" ;;
  esac
  local status=0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: $caption ($action): box still open"; kill "$pid"; status=1
  fi
  wait "$pid" 2>/dev/null || true
  if [ "$status" -eq 0 ] && [ "$(cat "$out")" != "$expected" ]; then
    echo "FAIL: $caption ($action): answer '$(cat "$out")', expected $expected"; status=1
  fi
  [ "$status" -eq 0 ] && echo "ok: $caption ($action) -> $expected"
  rm -f "$out"
  failures=$((failures + status))
}

answer "Unhandled Error #5 - probe" yesno y 6
answer "Unhandled Error #6 - probe" yesno n 7
answer "Unhandled Error #7 - probe" yesno Return 6
answer "Unhandled Error #9 - probe" yesno Escape 7
answer "Unhandled Error #13 - probe" yesno click-yes 6
answer "Critical Error" ok Return 1
answer "Alert" ok Escape 1

# A key sent to the window itself answers too (the release then finds the box gone).
answer_sent() {
  local out window pid
  out="$(mktemp)"
  "$probe" "Sent key" "text" yesno >"$out" &
  pid=$!
  window="$(xdotool search --sync --name "^Sent key\$" | head -n 1)"
  xdotool key --window "$window" n 2>/dev/null || true
  wait "$pid"
  if [ "$(cat "$out")" = 7 ]; then echo "ok: key sent to the window"; else
    echo "FAIL: key sent to the window answered '$(cat "$out")'"; failures=$((failures + 1)); fi
  rm -f "$out"
}
answer_sent

# keys FIELD EXPECTED WHAT: one field (1-based) of the keyboard snapshot:
# caps num scroll lshift rshift lctrl rctrl lalt ralt scroll_key
keys() {
  local got
  got="$("$keys_probe" | cut -d' ' -f"$1")"
  if [ "$got" = "$2" ]; then echo "ok: $3"; else
    echo "FAIL: $3: field $1 is $got"; failures=$((failures + 1)); fi
}
[ "$("$keys_probe")" = "0 0 0 0 0 0 0 0 0 0" ] || { echo "FAIL: keyboard not idle"; failures=$((failures + 1)); }
xdotool keydown Shift_L; keys 4 1 "left Shift held"; keys 5 0 "right Shift not held"
xdotool keyup Shift_L; keys 4 0 "left Shift released"
xdotool keydown Control_R; keys 7 1 "right Ctrl held"; xdotool keyup Control_R
xdotool keydown Alt_L; keys 8 1 "left Alt held"; xdotool keyup Alt_L
xdotool keydown Scroll_Lock; keys 10 1 "Scroll Lock key held"; xdotool keyup Scroll_Lock
xdotool key Caps_Lock; keys 1 1 "Caps Lock on"
xdotool key Caps_Lock; keys 1 0 "Caps Lock off again"
xdotool key Num_Lock; keys 2 1 "Num Lock on"

[ "$failures" -eq 0 ] || exit 1
echo "all desktop service checks passed"
