#!/usr/bin/env bash
# Builds the minidump reader's and stack walker's fuzz target with clang (libFuzzer, address
# and undefined-behaviour sanitizers) and runs it.
#   tools/run-fuzzer.sh [runs]     default 10000000 executions; the build goes to build-fuzz/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10000000}"
build="$root/build-fuzz"
jobs="${JOBS:-4}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVANTREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target minidump_fuzzer minidump_fuzz_corpus
corpus="$build/minidump-corpus"
mkdir -p "$corpus"
"$build/tests/fuzz/minidump_fuzz_corpus" "$corpus"
cd "$build"
./tests/fuzz/minidump_fuzzer -runs="$runs" -max_len=65536 -print_final_stats=1 "$corpus"
