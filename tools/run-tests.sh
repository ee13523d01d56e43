#!/usr/bin/env bash
# Runs every suite (C++ GoogleTest through CTest, interface logic, headless Chromium, the real
# window under Xvfb), then prints one closing line "N passed, N failed".
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$root" && realpath -m "${1:-build}")"
results="$build/test-results"
rm -rf "$results"
mkdir -p "$results"
status=0
# Every program the tests start sends its error reports to loopback, where nothing listens
# unless a test runs its own receiver.
export VANTREL_CRASH_ENDPOINT="${VANTREL_CRASH_ENDPOINT:-https://00000000000000000000000000000000@127.0.0.1:9/0}"

echo "== native tests (ctest)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --output-junit "$results/ctest.xml" || status=1

cd "$root/interface"
echo "== interface type check"
if npx svelte-check --tsconfig ./tsconfig.json --output human --fail-on-warnings; then
  echo '<testsuite name="typecheck"><testcase name="interface type check"/></testsuite>' > "$results/typecheck.xml"
else
  echo '<testsuite name="typecheck"><testcase name="interface type check"><failure/></testcase></testsuite>' > "$results/typecheck.xml"
  status=1
fi

echo "== interface tests (unit, browser)"
npx vitest run --passWithNoTests --project unit --project browser \
  --reporter=default --reporter=junit --outputFile.junit="$results/interface.xml" || status=1

if compgen -G "$root/e2e/*.test.ts" >/dev/null; then
  echo "== real window tests (Xvfb)"
  VANTREL_BINARY="$build/src/vantrel" xvfb-run -a -s "-screen 0 1600x1200x24" \
    dbus-run-session -- npx vitest run --passWithNoTests --project e2e \
    --reporter=default --reporter=junit --outputFile.junit="$results/e2e.xml" || status=1
fi

node "$root/tools/summarize-tests.mjs" "$results" || status=1
exit $status
