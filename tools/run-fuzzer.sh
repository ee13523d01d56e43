#!/usr/bin/env bash
# Builds the minidump reader's and stack walker's fuzz target with clang (libFuzzer, address
# and undefined-behaviour sanitizers) and runs it.
#   tools/run-fuzzer.sh [runs] [workers]
# runs: executions in all (default 10000000), shared out over `workers` processes (default 1)
# that share one corpus. The build and the logs go to build-fuzz/; a finding stops its worker
# and leaves a crash-* file there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10000000}"
workers="${2:-1}"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVANTREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target minidump_fuzzer minidump_fuzz_corpus
corpus="$build/minidump-corpus"
mkdir -p "$corpus"
"$build/tests/fuzz/minidump_fuzz_corpus" "$corpus"
cd "$build"
each=$(( (runs + workers - 1) / workers ))
pids=()
for i in $(seq 1 "$workers"); do
  ./tests/fuzz/minidump_fuzzer -runs="$each" -max_len=65536 -print_final_stats=1 "$corpus" >"fuzz-$i.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
total=$(cat fuzz-*.log | awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }')
echo "executions: ${total:-0} in $workers worker(s); logs in $build/fuzz-*.log"
exit $status
