#!/usr/bin/env bash
# Builds the teacher's register into one self-contained page, OUTPUT (registro.html), from
# web/registro/ and the npm packages it bundles (installed into web/node_modules when
# missing). Needs Node.js and npm (scripts/install-deps.sh installs them).
# Usage: scripts/build-register.sh OUTPUT
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: scripts/build-register.sh OUTPUT" >&2; exit 2; }
output=$(realpath -m "$1")
cd "$(dirname "$0")/.."
for tool in node npm; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "build-register: $tool is missing: run scripts/install-deps.sh" >&2
        exit 1
    }
done
source scripts/lib/web-packages.sh
install_web_packages
mkdir -p "$(dirname "$output")"
node web/registro/build.mjs "$output"
