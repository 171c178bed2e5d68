#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the sanitizer build's tests of the real window (the end-to-end game,
# the centring under a window manager, the accessibility scenario) many times
# while the CPU-heavy tests run side by side without a break, and prints how
# many runs of each passed. A harness that depends on timing fails here now
# and then.
#   bash tests/stress/run-e2e-stress.sh [runs] [at a time] [tests]
#   (defaults 50, 2 and "e2e_real_window wm_centring a11y_real_window", CTest
#   names: each run runs each test once, through CTest as the suite does)
# The logs of failed runs stay in build/e2e-stress/.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-50}"
jobs="${2:-2}"
tests="${3:-e2e_real_window wm_centring a11y_real_window}"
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
# presses through a real X server, the 50,000-event run, the install check),
# over and over, as many at a time as there are cores.
load() {
  while :; do
    ctest --test-dir "$build" -j"$(nproc)" \
      -E "^(${tests// /|})\$" >/dev/null 2>&1 || true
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
  local n=$1 test=$2
  local log="$logs/$test-$n.log"
  if ctest --test-dir "$build" -R "^$test\$" --timeout 600 --output-on-failure >"$log" 2>&1; then
    rm "$log"
    echo "pass $test"
  else
    echo "$test run $n failed: $(grep -m1 -E 'FAIL|could not|Error' "$log" || tail -1 "$log")" >&2
    echo "fail $test"
  fi
}
export -f one
export build logs
start=$(date +%s)
results=$(for n in $(seq "$runs"); do for t in $tests; do echo "$n $t"; done; done |
  xargs -P "$jobs" -L1 bash -c 'one "$0" "$1"')
took=$(($(date +%s) - start))
all=0
for t in $tests; do
  passed=$(grep -c "^pass $t\$" <<<"$results" || true)
  echo "$t under load: $passed of $runs passed"
  [ "$passed" -eq "$runs" ] || all=1
done
echo "($took s; $(uptime | sed 's/.*load/load/'))"
exit "$all"
