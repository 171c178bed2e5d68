#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `sudoku-engine solve` against `qqwing --solve` as whole processes on the
# same file of seeded grids, side by side in one run, and prints the ratio.
#
#   bench/solve-vs-qqwing.sh [build-dir] [grids] [runs]   (defaults: build 10000 5)
#
# Needs qqwing (and uses hyperfine when installed): ORVO_BENCH_PEERS=1 bash scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
grids=${2:-10000}
runs=${3:-5}
tool="$build/sudoku-engine"
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
command -v qqwing >/dev/null || { echo "qqwing is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" seed --count "$grids" >"$work/grids.txt"

# Both must solve every grid before their times mean anything.
"$tool" solve <"$work/grids.txt" >"$work/ours.txt"
qqwing --solve --one-line <"$work/grids.txt" >"$work/qqwing.txt"
[ "$("$tool" check <"$work/ours.txt" | grep -c true)" = "$grids" ] ||
  { echo "sudoku-engine left grids unsolved" >&2; exit 1; }
[ "$(grep -c '^[1-9]\{81\}$' "$work/qqwing.txt")" = "$grids" ] ||
  { echo "qqwing left grids unsolved" >&2; exit 1; }

ours_cmd="$tool solve < $work/grids.txt > /dev/null"
peer_cmd="qqwing --solve --one-line < $work/grids.txt > /dev/null"
echo "$grids seeded grids, $runs runs each"

if command -v hyperfine >/dev/null; then
  hyperfine --warmup 1 --runs "$runs" --style basic --export-json "$work/times.json" \
    -n sudoku-engine "$ours_cmd" -n qqwing "$peer_cmd"
  read -r ours peer < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"], r[1]["median"])' "$work/times.json")
else
  # Best of the runs, alternating the two programs.
  best() { sort -g | head -1; }
  : >"$work/ours.t"; : >"$work/peer.t"
  for _ in $(seq "$runs"); do
    for pair in "ours:$ours_cmd" "peer:$peer_cmd"; do
      name=${pair%%:*}; cmd=${pair#*:}
      { TIMEFORMAT=%R; time bash -c "$cmd"; } 2>>"$work/$name.t"
    done
  done
  ours=$(best <"$work/ours.t"); peer=$(best <"$work/peer.t")
fi

awk -v o="$ours" -v p="$peer" -v n="$grids" 'BEGIN {
  printf "sudoku-engine solve: %.4f s (%.2f us per grid)\n", o, o * 1e6 / n
  printf "qqwing --solve:      %.4f s (%.2f us per grid)\n", p, p * 1e6 / n
  printf "sudoku-engine is %.1fx faster than qqwing\n", p / o
}'
