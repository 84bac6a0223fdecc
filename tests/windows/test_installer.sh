#!/usr/bin/env bash
# The installer under Wine, run silently as a school's unattended install would: it puts
# the program, the teacher's register (registro.html), LEGGIMI.txt (which says where the
# results are kept and how to choose another folder), the licences and an uninstaller in
# the user's AppData\Local\Programs\Micrometro, a Start-menu entry in the user's menu (and
# one for each of the teacher's choices: with explanations, guided, reading, mixed; and one
# for the register, "Registro della classe") and the
# uninstall entry under the user's registry (no administrator rights anywhere); the
# installed program starts; the uninstaller takes it all away again.
# Usage: test_installer.sh BUILD_WINDOWS [BUILD_LINUX]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/wine_lib.sh"
setup="$1/micrometro-setup.exe"
[ -f "$setup" ] || { echo "missing $setup (made by scripts/build-windows.sh)"; exit 1; }
wine_session || exit 1

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public |
    head -n 1)
folder="$user_dir/AppData/Local/Programs/Micrometro"
link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Micrometro.lnk"
register_link="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Registro della classe.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Micrometro'
registry() { # NAME: the value's line of the uninstall entry; false without the entry
    "$WINE" reg query "$key" /v "$1" >"$E2E_TMP/reg.out" 2>&1 && tr -d '\r' <"$E2E_TMP/reg.out"
}
wait_for() { # SECONDS COMMAND...: until the command succeeds
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

"$WINE" "$setup" /S >"$E2E_TMP/setup.out" 2>&1
e2e_check "the installer ends with status 0" test "$?" -eq 0
wait_for 20 test -f "$folder/Disinstalla.exe"
for file in micrometro.exe registro.html LEGGIMI.txt Disinstalla.exe licenze/freeglut.txt \
    licenze/glew.txt licenze/gcc-runtime.txt licenze/mingw-w64-winpthreads.txt \
    licenze/papaparse.txt licenze/uplot.txt; do
    e2e_check "installed: $file" test -f "$folder/$file"
done
e2e_check "the installed program is the one built" cmp -s "$folder/micrometro.exe" \
    "$1/micrometro.exe"
# The read-me tells where the results are kept and how to choose another folder.
for text in 'Documenti\Micrometro' 'risultati.csv' 'stampe\' '--data-dir' 'MICROMETRO_DATA_DIR'; do
    e2e_check "LEGGIMI.txt names $text" grep -qF -- "$text" "$folder/LEGGIMI.txt"
done
e2e_check "the installed register is the one packed" cmp -s "$folder/registro.html" \
    "$1/package/Micrometro/registro.html"
e2e_check "a Start-menu entry for the user" test -f "$link"
# The teacher's choices beside it, each with its option (a shortcut keeps its arguments in
# UTF-16, or in the system's code page).
menu=$(dirname "$link")
shortcut_has() { # FILE TEXT
    grep -qaF -- "$2" "$1" 2>/dev/null ||
        iconv -f UTF-16LE -t UTF-8 -c "$1" 2>/dev/null | grep -qaF -- "$2"
}
for choice in "Con spiegazioni:--aiuto spiegazioni" "Guidato:--aiuto guidato" \
    "Lettura:--compito leggere" "Misto:--compito misto"; do
    e2e_check "a Start-menu entry \"${choice%%:*}\" with ${choice#*:}" \
        shortcut_has "$menu/Micrometro - ${choice%%:*}.lnk" "${choice#*:}"
done
e2e_check "a Start-menu entry for the register" test -f "$register_link"
e2e_check "which opens registro.html" shortcut_has "$register_link" registro.html
e2e_check "an uninstall entry in the user's registry" \
    grep -q "Disinstalla.exe" <(registry UninstallString)

program=$(wine_program "$folder/micrometro.exe")
e2e_start "$E2E_TMP/program.out" "$program"
window=$(e2e_find_window "$E2E_PID" Micrometro) &&
    e2e_pass "the installed program opens its window" ||
    e2e_fail "the installed program shows no window"
kill "$E2E_PID" 2>/dev/null
wait "$E2E_PID" 2>/dev/null

"$WINE" "$folder/Disinstalla.exe" /S >"$E2E_TMP/uninstall.out" 2>&1
wait_for 20 test ! -e "$folder"
e2e_check "the uninstaller removes the program's folder" test ! -e "$folder"
e2e_check "and the Start-menu entry" test ! -e "$link"
e2e_check "and the entries of the teacher's choices" \
    test -z "$(find "$menu" -name 'Micrometro - *.lnk' 2>/dev/null)"
e2e_check "and the register's entry" test ! -e "$register_link"
e2e_check "and the uninstall entry" test -z "$(registry DisplayName || true)"
e2e_finish
