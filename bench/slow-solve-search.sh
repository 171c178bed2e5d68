#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Searches at random for grids on which `sudoku-engine solve` is slow (not CI):
# engine-slow-search times the solver in-process on sparse and cut-down grids
# and climbs from the slowest; the slowest one found is then timed once more
# through the tool itself, as a whole process. Further options go to
# engine-slow-search (--sparse: only grids of 8 to 30 digits with several
# completions; --every S: the slowest so far every S seconds).
#
#   bench/slow-solve-search.sh [seconds] [seed] [build-dir] [options]
#   (defaults: 300 1 build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
seed=${2:-1}
build=${3:-build}
shift $(($# < 3 ? $# : 3))
for p in engine-slow-search sudoku-engine; do
  [ -x "$build/$p" ] || { echo "no $build/$p: build first" >&2; exit 1; }
done
report=$("$build/engine-slow-search" --seconds "$seconds" --seed "$seed" "$@")
echo "$report"
grid=$(echo "$report" | tail -1 | awk '{ print $NF }')
TIMEFORMAT='sudoku-engine solve on it, whole process: %R s'
time (echo "$grid" | "$build/sudoku-engine" solve >/dev/null)
