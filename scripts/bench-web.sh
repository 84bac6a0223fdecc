#!/usr/bin/env bash
# Builds the browser version and prints its figures from one run in Debian's Chromium:
# the site's size, page load to the title picture (with and without the server's
# isolation headers, and less the start-up's wait for the next second), key to changed
# picture on a reading screen, the browser's CPU while the program waits at the title,
# the program's memory in use, and the machine's load; then the teacher's register's
# figures (tests/web/registro-bench.mjs). Takes about five minutes.
# Usage: scripts/bench-web.sh   (BENCH_RUNS fresh browsers per load figure, 5;
#                                BENCH_KEYS timed keys, 100)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
install_packages --recommends chromium
bash scripts/build-web.sh >/dev/null
node tests/web/bench.mjs
# The teacher's register: its size, and the time to the class table for a school year's
# results and for a 50 MB file.
node tests/web/registro-bench.mjs
