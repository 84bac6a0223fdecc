#!/usr/bin/env bash
# Builds the browser version and prints its figures from one run in Debian's Chromium:
# the site's size, page load to the title picture (with and without the server's
# isolation headers, and less the start-up's wait for the next second), key to changed
# picture on a reading screen, the browser's CPU while the program waits at the title,
# the program's memory in use, and the machine's load. Takes about three minutes.
# Usage: scripts/bench-web.sh   (BENCH_RUNS fresh browsers per load figure, 5;
#                                BENCH_KEYS timed keys, 100)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=900 chromium
fi
bash scripts/build-web.sh >/dev/null
exec node tests/web/bench.mjs
