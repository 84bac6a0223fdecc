#!/usr/bin/env bash
# Serves the browser version built by scripts/build-web.sh on this computer only:
# http://127.0.0.1:PORT/ (default 8080). Any static file server does the same job.
# Usage: scripts/serve-web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "usage: $0 [PORT]  (PORT a number from 1 to 65535)" >&2
  exit 2
fi
if [ ! -f build-web/site/index.html ]; then
  echo "build-web/site/ is missing: run scripts/build-web.sh first" >&2
  exit 1
fi
echo "Micrometro: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
