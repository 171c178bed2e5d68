#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the sanitizer build's end-to-end test many times while the CPU-heavy
# offscreen tests run side by side without a break, and prints how many runs
# passed. A harness that depends on timing fails here now and then.
#   bash tests/stress/run-e2e-stress.sh [runs] [e2e runs at a time]   (default 50, 2)
# The logs of failed runs stay in build/e2e-stress/.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-50}"
jobs="${2:-2}"
build=build/asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_SANITIZE=ON \
  -DORVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
source scripts/sanitizer-env.sh
export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
logs=build/e2e-stress
rm -rf "$logs"
mkdir -p "$logs"

# The load: every other test of the suite (the offscreen widget tests, the
# 50,000-event run, the install check), over and over, as many at a time as
# there are cores.
load() {
  while :; do
    ctest --test-dir "$build" -j"$(nproc)" -E '^e2e_real_window$' >/dev/null 2>&1 || true
  done
}
# A process group of its own, so that it ends with every test it started.
set -m
load &
load_pid=$!
set +m
cleanup() {
  kill -- -"$load_pid" 2>/dev/null || true
  wait "$load_pid" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

one() {
  local n=$1
  if timeout 600 bash tests/app/run-e2e.sh "$build/orvo-sudoku" >"$logs/run-$n.log" 2>&1; then
    rm "$logs/run-$n.log"
    echo pass
  else
    echo "run $n failed: $(grep -m1 -E 'FAIL|could not' "$logs/run-$n.log" || tail -1 "$logs/run-$n.log")" >&2
    echo fail
  fi
}
export -f one
export build logs
start=$(date +%s)
passed=$(seq "$runs" | xargs -P "$jobs" -I{} bash -c 'one {}' | grep -c '^pass$' || true)
echo "e2e under load: $passed of $runs passed ($(($(date +%s) - start)) s; $(uptime | sed 's/.*load/load/'))"
[ "$passed" -eq "$runs" ]
