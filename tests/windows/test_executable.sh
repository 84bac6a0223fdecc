#!/usr/bin/env bash
# The Windows program as a school gets it: a 64-bit GUI program (no console window) that
# imports only DLLs every Windows has (its C and C++ runtimes and threads are inside it),
# with the program icon, a manifest and version information among its resources.
# Usage: test_executable.sh BUILD_WINDOWS [BUILD_LINUX]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
exe="$1/micrometro.exe"
objdump=x86_64-w64-mingw32-objdump
[ -f "$exe" ] || { echo "missing $exe"; exit 1; }
headers=$(mktemp)
trap 'rm -f "$headers"' EXIT
"$objdump" -p "$exe" >"$headers" || { echo "FAIL: $objdump cannot read $exe"; exit 1; }

# The DLLs of Windows itself that the program may use (compared without case).
system_dlls="advapi32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll
user32.dll winmm.dll winspool.drv comdlg32.dll shell32.dll ole32.dll"
imports=$(awk '/DLL Name:/ { print tolower($3) }' "$headers" | sort -u)
others=$(comm -23 <(echo "$imports") <(tr ' ' '\n' <<<"$system_dlls" | sort -u) | tr '\n' ' ')
e2e_check "imports only system DLLs ($(echo $imports); others: ${others:-none})" \
    test -z "$others"
e2e_check "x86-64 program" grep -q "^Magic.*020b" "$headers"
e2e_check "GUI subsystem: no console window" grep -q "^Subsystem.*(Windows GUI)" "$headers"
e2e_check "the icon is among its resources" grep -q "GLUT_ICON$" <(strings -el "$exe")
e2e_check "it carries its manifest" grep -qa "<dpiAware" "$exe"
e2e_check "and its version information" grep -qx micrometro.exe <(strings -el "$exe")
echo "size: $(stat -c %s "$exe") bytes"
e2e_finish
