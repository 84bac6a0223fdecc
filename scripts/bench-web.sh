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
source scripts/lib/packages.sh
install_packages --recommends chromium
bash scripts/build-web.sh >/dev/null
exec node tests/web/bench.mjs
