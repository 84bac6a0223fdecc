#!/usr/bin/env bash
# Builds the str_val fuzz target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it for a bounded time. Usage: scripts/fuzz.sh [SECONDS] (default 60).
# The build folder is build-fuzz unless FUZZ_BUILD_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
dir="$(realpath -m "${FUZZ_BUILD_DIR:-build-fuzz}")"

bash scripts/install-deps.sh test
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMICROMETRO_FUZZ=ON -DMICROMETRO_SANITIZE=ON -DMICROMETRO_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target fuzz_str_val -j "$(nproc)"

corpus="$dir/corpus_str_val"
mkdir -p "$corpus"
seeds=("12 3" "1.5E3" "15E-3" ".015" "-7" "12abc" "&HFF" "&H" "&HFFFFFFFFFFFFFFFF"
  "&O1777777777777777777777" "&B101" "1D-300" "-.5e+07")
for i in "${!seeds[@]}"; do printf '%s' "${seeds[$i]}" >"$corpus/seed_$i"; done

# Leaks are checked for every input; what start-up allocates once is not of interest here.
printf 'leak:build_runtime_state\n' >"$dir/leak_suppressions.txt"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$dir/leak_suppressions.txt"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$dir/tests/fuzz_str_val" -max_total_time="$seconds" -max_len=256 -timeout=10 \
  -dict="$PWD/tests/fuzz/str_val.dict" -print_final_stats=1 "$corpus"
