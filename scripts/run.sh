#!/usr/bin/env bash
# Installs what is missing, builds the drill into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/build.sh build -DMICROMETRO_TESTS=OFF -DMICROMETRO_BENCHMARKS=OFF
exec ./build/micrometro "$@"
