#!/usr/bin/env bash
# Acceptance: the system keys on the real drill with real key events. Pause holds the
# program until the next key, which only ends the pause (a letter is not entered, F1 does
# not ask the exit question), and the key after it acts; closing the window while paused
# ends the program. Alt+F4 (during a reading, at the end prompt) and Ctrl+Break (at the
# exit question) end it with status 0.
# Usage: test_acceptance_system_keys.sh PATH_TO_micrometro BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/drill_lib.sh"
drill_init "$1" "$2"

to_reading() {
    drill_to_name || e2e_stop "$1: no name entry"
    drill_enter_name rossi || e2e_stop "$1: no count choice"
    drill_choose_count 10
    drill_read_target 1 0 0 || e2e_stop "$1: no reading"
}

# 1. Pause in the name entry.
drill_launch
drill_to_name || e2e_stop "no name entry"
e2e_keys a
drill_wait 7 "^   NOME ALUNNO:A\$" || e2e_stop "name entry"
e2e_keys Pause b c
drill_wait 7 "^   NOME ALUNNO:AC\$" &&
    e2e_pass "Pause: the next key only resumes, the one after it is entered"
e2e_keys Pause F1 d
drill_wait 7 "^   NOME ALUNNO:ACD\$" &&
    e2e_check "Pause: F1 only resumes (no exit question)" test -z "$(drill_row 4)"
e2e_keys Pause
"$DRILL_BUILD/tests/send_wm_delete" "$DRILL_WINDOW"
drill_expect_exit 10 "window close while paused"

# 2. Alt+F4 during a reading, after a key of the setting.
drill_launch
to_reading "Alt+F4"
e2e_keys plus
drill_read_target 1 0 0 || e2e_stop "no redraw"
e2e_keys alt+F4
drill_expect_exit 10 "Alt+F4 during a reading"

# 3. Ctrl+Break while the exit question is shown.
drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || e2e_stop "no title"
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire\? \(\[S/N\]" || e2e_stop "no exit question"
e2e_keys ctrl+Pause
drill_expect_exit 10 "Ctrl+Break at the exit question"

# 4. Alt+F4 at the end prompt: no further key is needed.
drill_launch
drill_wait 23 "PER  TERMINARE PREMERE  F1" || e2e_stop "no title"
e2e_keys F1
drill_wait 4 "Vuoi VERAMENTE uscire\? \(\[S/N\]" || e2e_stop "no exit question"
e2e_keys s
drill_wait 43 "^Press any key to continue\$" || e2e_stop "no end prompt"
e2e_keys alt+F4
drill_expect_exit 10 "Alt+F4 at the end prompt"
e2e_finish
