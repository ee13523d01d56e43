#!/usr/bin/env bash
# Runs every benchmark against the build in BUILD (default build/): the native ones directly,
# the real-window ones under Xvfb. Each prints its figures and its ratio to the native peer it
# is measured against in the same run. Benchmarks are never part of `make test`.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${BUILD:-$root/build}")"
export VANTREL_BINARY="$build/src/vantrel"

xvfb() { xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- "$@"; }
# Ratios only compare on a quiet machine: every benchmark's heading carries the load it started at.
load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "== start-up to window mapped (load average $(load))"
xvfb "$build/bench/startup_bench"
echo "== asset answers (load average $(load))"
"$build/bench/assets_bench"
cd "$root/interface"
for config in "$root"/bench/*.config.ts; do
  echo "== $(basename "$config" .config.ts) (load average $(load))"
  xvfb npx vitest run --config "$config"
done
