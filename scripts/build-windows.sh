#!/usr/bin/env bash
# Cross-builds the drill for 64-bit Windows on Debian: installs what is missing, gets the
# static freeglut and GLEW (built once from Debian's sources by scripts/windows-deps.sh
# and cached), builds a release in build-windows/ and packs it:
#   build-windows/micrometro.exe            the program (needs only Windows' own DLLs)
#   build-windows/micrometro-windows.zip    the program, the teacher's register
#                                           (registro.html), LEGGIMI.txt and the licences
#                                           of what is in them, in a Micrometro folder
#   build-windows/micrometro-setup.exe      an installer for the current user (no
#                                           administrator rights), made with Debian's NSIS
# Usage: scripts/build-windows.sh [BUILD_DIR] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
shift || true

log() { echo "build-windows: $*" >&2; }

# Packages of this script's own steps; windows-deps.sh installs the compilers. ImageMagick
# makes the program icon, NSIS the installer, libgtest-dev brings the GoogleTest sources
# for the backend's unit tests.
source scripts/lib/packages.sh
wanted=(cmake make imagemagick nsis libgtest-dev)
# The teacher's register is bundled from npm packages with Node.js (any Node.js with its
# own npm serves).
command -v node >/dev/null 2>&1 || wanted+=(nodejs)
command -v npm >/dev/null 2>&1 || wanted+=(npm)
install_packages "${wanted[@]}"

deps=$(bash scripts/windows-deps.sh | tail -n 1)
[ -d "$deps" ] || { log "no Windows libraries"; exit 1; }

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
    -DMICROMETRO_WINDOWS_DEPS="$deps" -DMICROMETRO_PLATFORM=windows \
    -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"

# The folder a school unpacks: the program, the read-me (CR LF line ends and a byte-order
# mark, so that every Notepad shows the accents) and the licences.
version=$(sed -n 's/^project(micrometro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package="$build/package"
rm -rf "$package"
mkdir -p "$package/Micrometro/licenze"
cp "$build/micrometro.exe" "$package/Micrometro/"
# The teacher's register: one page that opens in the default browser.
bash scripts/build-register.sh "$package/Micrometro/registro.html"
{
    printf '\xef\xbb\xbf'
    sed 's/$/\r/' packaging/windows/LEGGIMI.txt
} >"$package/Micrometro/LEGGIMI.txt"
licences="$package/Micrometro/licenze"
as_text() { sed 's/\r*$/\r/' "$1" >"$licences/$2"; }
as_text "$deps/share/licenses/freeglut/COPYING" freeglut.txt
as_text "$deps/share/licenses/glew/LICENSE.txt" glew.txt
# libstdc++ and libgcc: GPL 3 with the GCC Runtime Library Exception; the mingw-w64 run-time
# and winpthreads: their own permissive licences.
as_text /usr/share/doc/gcc-mingw-w64-base/copyright gcc-runtime.txt
as_text /usr/share/common-licenses/GPL-3 gcc-runtime-GPL-3.txt
as_text /usr/share/doc/mingw-w64-common/copyright mingw-w64-winpthreads.txt
# The register carries its libraries' licences inside the page; here too, beside them.
as_text web/node_modules/papaparse/LICENSE papaparse.txt
as_text web/node_modules/uplot/LICENSE uplot.txt

output=$(cd "$build" && pwd)
rm -f "$output/micrometro-windows.zip"
(cd "$package" && cmake -E tar cf "$output/micrometro-windows.zip" --format=zip Micrometro)

makensis -V2 -DVERSION="$version" -DSOURCE="$output/package/Micrometro" \
    -DICON="$output/micrometro.ico" -DOUTFILE="$output/micrometro-setup.exe" \
    packaging/windows/micrometro.nsi >&2

log "built $build/micrometro.exe ($(stat -c %s "$build/micrometro.exe") bytes)"
log "packed $build/micrometro-windows.zip and $build/micrometro-setup.exe"
