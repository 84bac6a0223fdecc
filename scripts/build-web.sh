#!/usr/bin/env bash
# Builds the browser version into build-web/site/: the page (index.html, js/, css/), the
# program (micrometro.js, micrometro.worker.js, micrometro.wasm), the service worker
# that gives the page its cross-origin isolation on servers without the headers, and
# the teacher's register (registro.html).
# Installs what is missing first (Debian's emscripten and cmake; the page's npm packages).
# Usage: scripts/build-web.sh   (MICROMETRO_JOBS: parallel compile jobs, 2 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build-web
site=$out/site

source scripts/lib/packages.sh
wanted=(emscripten)
# A Node.js (with its own npm) or a cmake from elsewhere serves as well as Debian's.
command -v cmake >/dev/null 2>&1 || wanted+=(cmake)
command -v node >/dev/null 2>&1 || wanted+=(nodejs)
command -v npm >/dev/null 2>&1 || wanted+=(npm)
install_packages --recommends "${wanted[@]}"

# Emscripten's JavaScript optimiser needs the acorn modules Debian keeps here, which a
# Node.js not installed by Debian does not search by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Emscripten keeps its cache beside itself; a user without write access gets one of
# its own.
if [ ! -w /usr/share/emscripten/cache ] && [ -z "${EM_CACHE:-}" ]; then
  export EM_CACHE=$HOME/.cache/micrometro-emscripten
fi

# The page's packages exactly as the lock file names them (offline from npm's cache
# when it already holds them).
source scripts/lib/web-packages.sh
install_web_packages

# The program: the runtime and the drill on the browser backend (platform/web/), built
# with emscripten through CMake into micrometro.js, micrometro.worker.js and
# micrometro.wasm. The build folder is kept, so a second build only redoes what changed.
mkdir -p "$out"
emcmake cmake -S . -B "$out/program" -DMICROMETRO_PLATFORM=web -DCMAKE_BUILD_TYPE=Release \
  >"$out/cmake.log" || { cat "$out/cmake.log"; exit 1; }
cmake --build "$out/program" -j "${MICROMETRO_JOBS:-2}" --target micrometro

rm -rf "$site"
mkdir -p "$site/js" "$site/css"
cp web/index.html "$site/"
cp web/js/*.js "$site/js/"
cp web/css/*.css "$site/css/"
cp web/node_modules/coi-serviceworker/coi-serviceworker.min.js "$site/"
cp "$out/program/micrometro.js" "$out/program/micrometro.worker.js" \
  "$out/program/micrometro.wasm" "$site/"
# The glyphs the page reads printed pages with: the program's own tables.
node web/tools/make-glyphs.mjs runtime/screen/builtin_tables.cpp >"$site/js/glyphs.js"
# The teacher's register, one page of its own that works from the site or from disk.
bash scripts/build-register.sh "$site/registro.html"

echo "Site built in $root/$site:"
(cd "$site" && find . -type f | sort | while read -r f; do
  printf '  %-32s %8d bytes, %7d gzip\n' "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done)
