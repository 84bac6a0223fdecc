#!/usr/bin/env bash
# Builds the browser version into build-web/site/: the page (index.html, js/, css/), the
# program (micrometro.js, micrometro.worker.js, micrometro.wasm) and the service worker
# that gives the page its cross-origin isolation on servers without the headers.
# Installs what is missing first (Debian's emscripten; the page's npm packages).
# Usage: scripts/build-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build-web
site=$out/site

missing=()
for p in emscripten nodejs npm; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # A Node.js from elsewhere (with its own npm) serves as well as Debian's.
    if [ "$p" != emscripten ] && command -v "$p" >/dev/null 2>&1; then continue; fi
    if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 "${missing[@]}"
fi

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
if [ ! -d web/node_modules/coi-serviceworker ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund --prefer-offline)
fi

rm -rf "$site"
mkdir -p "$site/js" "$site/css"
cp web/index.html "$site/"
cp web/js/*.js "$site/js/"
cp web/css/*.css "$site/css/"
cp web/node_modules/coi-serviceworker/coi-serviceworker.min.js "$site/"

# Link flags of the program (web/js/program-bridge.js lists the calls the page and the
# program make to each other):
#  - threads from a pool made at start-up, so no thread start waits for the browser:
#    the program, display and timer threads and one spare;
#  - a fixed memory size: with threads, a memory that grows leaves the page's views of
#    it stale; malloc returns null when it is used up, as on the desktop;
#  - main returns to the browser and the program's threads go on (EXIT_RUNTIME=0);
#  - a factory function createMicrometro that the page calls with its bridge.
web_link_flags=(
  -pthread -sPTHREAD_POOL_SIZE=4
  -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=0 -sABORTING_MALLOC=0
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web,worker
  -sMODULARIZE=1 -sEXPORT_NAME=createMicrometro
  -sEXPORTED_FUNCTIONS=_main,_free,_web_key_event,_web_message_box_answer,_web_frame_shown
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
)
web_compile_flags=(-std=c++20 -O2 -pthread -Wall -Wextra -Werror)

# ---------------------------------------------------------------------------------
# The program. For now the stand-in in web/stub/; the real program will be built here
# with its CMake build for the web platform instead, into the same three files:
#   emcmake cmake -S . -B build-web/program -DMICROMETRO_PLATFORM=web \
#     -DCMAKE_BUILD_TYPE=Release -DMICROMETRO_TESTS=OFF -DMICROMETRO_BENCHMARKS=OFF
#   cmake --build build-web/program -j2
#   cp build-web/program/micrometro.{js,worker.js,wasm} "$site/"
# ---------------------------------------------------------------------------------
mkdir -p "$out/stub"
em++ "${web_compile_flags[@]}" -c web/stub/stub.cpp -o "$out/stub/stub.o"
em++ -O2 "${web_link_flags[@]}" "$out/stub/stub.o" -o "$site/micrometro.js"

echo "Site built in $root/$site:"
(cd "$site" && find . -type f | sort | while read -r f; do
  printf '  %-32s %8d bytes, %7d gzip\n' "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done)
