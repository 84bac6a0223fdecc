# Helpers for running the Windows build under Wine in the end-to-end tests. Source
# tests/e2e/lib.sh first, then this file. One session (a private X server, a Wine prefix
# with a running wineserver, a private CUPS server) serves every script of a test run:
# run_wine_tests.sh starts it and exports it; a script started on its own starts its own.
#
#   wine_session            joins the exported session or starts one (stopped on exit)
#   wine_drill_test BUILD_WINDOWS BUILD_LINUX
#                           the start of a drill test: tests/e2e/drill_lib.sh sourced, a
#                           session joined or started (exits 1 without one), and
#                           wine_drill_init on BUILD_WINDOWS/micrometro.exe
#   wine_program EXE        prints the path of a script that runs EXE under Wine with the
#                           arguments it is given (same process id, Wine's exit status)
#   wine_prefix_template    prints the cached, ready prefix for this Wine version (makes it
#                           the first time, about 20 s)
#   wine_stop               stops the wineserver and every Windows program of the session
#
# Wine's output always goes to files: programs it starts in the background (its services,
# a persistent wineserver) keep any pipe they inherit open, and a reader would wait for
# ever.

WINE=/usr/lib/wine/wine64
WINE_SESSION_OWNER=0
export WINEDEBUG=-all

wine_cache_dir() {
    echo "${MICROMETRO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/micrometro}/wine-prefix"
}

# A prefix is made once per Wine version (Wine updates a prefix made by another version at
# its next start) and set-up below, and copied for each session, so that no test sees
# another's registry. WINE_PREFIX_SETUP names the set-up: change it with the set-up.
WINE_PREFIX_SETUP=focus-follows-x
wine_prefix_template() {
    local version dir
    version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) || {
        echo "wine_lib: wine64 is not installed" >&2
        return 1
    }
    dir="$(wine_cache_dir)/${version}_$WINE_PREFIX_SETUP"
    if [ ! -f "$dir/.complete" ]; then
        mkdir -p "$(wine_cache_dir)"
        (
            flock 9
            if [ ! -f "$dir/.complete" ]; then
                local staging="$dir.staging-$$"
                rm -rf "$staging"
                mkdir -p "$staging"
                # Without a display the prefix is made the same; no window is needed.
                WINEPREFIX="$staging/prefix" DISPLAY="" "$WINE" wineboot -i \
                    >"$staging/wineboot.log" 2>&1
                # Without a window manager no one sends WM_TAKE_FOCUS: Wine is to follow
                # the X focus itself, as the tests move it between windows.
                WINEPREFIX="$staging/prefix" DISPLAY="" "$WINE" reg add \
                    'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /d N /f \
                    >>"$staging/wineboot.log" 2>&1
                WINEPREFIX="$staging/prefix" wineserver -w
                if [ -f "$staging/prefix/system.reg" ]; then
                    rm -rf "$dir"
                    mv "$staging" "$dir"
                    touch "$dir/.complete"
                else
                    echo "wine_lib: wineboot made no prefix" >&2
                    cat "$staging/wineboot.log" >&2
                    rm -rf "$staging"
                fi
            fi
        ) 9>"$(wine_cache_dir)/.lock"
    fi
    [ -f "$dir/.complete" ] || return 1
    echo "$dir/prefix"
}

# Hard links for the prefix's 700 MB; the registry files, which Wine rewrites in place,
# as copies of their own.
wine_copy_prefix() {
    local template=$1 target=$2
    cp -al "$template" "$target" || return 1
    local file
    for file in "$template"/*.reg; do
        cp --remove-destination "$file" "$target/$(basename "$file")" || return 1
    done
}

wine_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1
        wineserver -w >/dev/null 2>&1
    fi
}

wine_session_cleanup() {
    wine_stop
    if declare -F cups_stop >/dev/null; then cups_stop; fi
    e2e_cleanup
    if [ -n "${WINE_SESSION_DIR:-}" ]; then rm -rf "$WINE_SESSION_DIR"; fi
}

wine_session() {
    # shellcheck source=../e2e/cups_lib.sh
    source "$(dirname "${BASH_SOURCE[0]}")/../e2e/cups_lib.sh"
    if [ -n "${MICROMETRO_WINE_SESSION:-}" ]; then
        # Joined: the owner stops the servers; this script only has its own files.
        CUPS_OUT=$MICROMETRO_WINE_CUPS_OUT
        CUPS_QUEUE=$MICROMETRO_WINE_CUPS_QUEUE
        E2E_TMP=$(mktemp -d /tmp/micrometro-wine-test.XXXXXX)
        trap e2e_cleanup EXIT
        return 0
    fi
    [ -x "$WINE" ] || {
        echo "wine_lib: $WINE is missing (package wine64)"
        return 1
    }
    local template
    template=$(wine_prefix_template) || return 1
    e2e_start_xvfb || return 1
    WINE_SESSION_OWNER=1
    WINE_SESSION_DIR=$(mktemp -d /tmp/micrometro-wine.XXXXXX)
    export WINE_SESSION_DIR
    export WINEPREFIX="$WINE_SESSION_DIR/prefix"
    wine_copy_prefix "$template" "$WINEPREFIX" || return 1
    cups_start || return 1
    trap wine_session_cleanup EXIT
    export MICROMETRO_WINE_CUPS_OUT=$CUPS_OUT MICROMETRO_WINE_CUPS_QUEUE=$CUPS_QUEUE
    # A wineserver that stays between programs, with Wine's services started once.
    wineserver -p >/dev/null 2>&1
    "$WINE" cmd.exe /c exit >"$WINE_SESSION_DIR/warm-up.log" 2>&1
    export MICROMETRO_WINE_SESSION=1
}

wine_program() {
    local exe=$1 wrapper
    wrapper="$E2E_TMP/run-$(basename "$exe" .exe)"
    cat >"$wrapper" <<EOF
#!/bin/sh
exec "$WINE" "$exe" "\$@"
EOF
    chmod +x "$wrapper"
    echo "$wrapper"
}

wine_drill_test() {
    # shellcheck source=../e2e/drill_lib.sh
    source "$(dirname "${BASH_SOURCE[0]}")/../e2e/drill_lib.sh"
    wine_session || exit 1
    wine_drill_init "$1/micrometro.exe" "$2"
}

# The drill helpers of tests/e2e/drill_lib.sh (sourced before this call) on a Windows
# program under Wine, with the Linux build's X tools: like drill_init, in the session's
# X server.
wine_drill_init() {
    DRILL_PROGRAM=$(wine_program "$1")
    DRILL_BUILD="$2"
    local tool
    for tool in window_text send_wm_delete e2e_page_text reading_screen_reference; do
        [ -x "$DRILL_BUILD/tests/$tool" ] || {
            echo "missing $DRILL_BUILD/tests/$tool"
            exit 1
        }
    done
    DRILL_SCREEN="$E2E_TMP/screen.txt"
}
