#!/usr/bin/env bash
# Builds the shell's libFuzzer targets with clang and runs each for a number of executions
# (default 10 million), one process per target, on the committed seed corpus:
#   tools/fuzz.sh [RUNS] [TARGET ...]
# Crashes, hangs and leaks stop a target and leave its reproducer in build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" fuzz
runs="${1:-10000000}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(asset_request command_body text_decoding export_names minidump archive_unpack)
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DVANTREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
mkdir -p "$build/findings"
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  [ -d "$root/fuzz/corpus/$t" ] && cp -n "$root/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  echo "== $t: $runs executions"
  if ! "$build/fuzz/fuzz_$t" -runs="$runs" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$t-" "$corpus" 2>"$build/$t.log"; then
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" "$build/$t.log" || true
done
exit $status
