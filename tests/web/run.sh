#!/usr/bin/env bash
# Builds the browser version and runs its tests in Debian's Chromium (installed here
# when missing; Playwright downloads nothing).
# Usage: tests/web/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
for p in chromium poppler-utils; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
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

bash scripts/build-web.sh
exec node tests/web/run.mjs
