#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `sudoku-engine solve` against `qqwing --solve` as whole processes, side
# by side in one run, on two sets: fresh expert puzzles from qqwing itself
# (real puzzles, each with one completion) and the game's seeded grids (many
# completions each). Prints the ratio for each set, then the in-process time
# per grid of the tool's solve on the same sets (engine-solve-times: median,
# mean and worst, best of a few runs each).
#
#   bench/solve-vs-qqwing.sh [build-dir] [seeded-grids] [runs] [expert-puzzles]
#   (defaults: build 10000 5 5000)
#
# Making 5,000 expert puzzles costs qqwing a minute or two of CPU time.
# Needs qqwing (and uses hyperfine when installed): ORVO_BENCH_PEERS=1 bash scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source-path=SCRIPTDIR
source bench/solve-timing.sh
build=${1:-build}
grids=${2:-10000}
runs=${3:-5}
puzzles=${4:-5000}
solve_setup "$build" qqwing
"$tool" seed --count "$grids" >"$work/seeded.txt"
qqwing --generate "$puzzles" --difficulty expert --one-line >"$work/expert.txt"

# Both must solve every grid before their times mean anything. A puzzle with
# one completion has one answer: there the two must agree line for line.
check_set() { # name file count
  local name=$1 file=$2 count=$3
  "$tool" solve <"$file" >"$work/$name.ours"
  qqwing --solve --one-line <"$file" >"$work/$name.qqwing"
  [ "$("$tool" check <"$work/$name.ours" | grep -c true)" = "$count" ] ||
    { echo "sudoku-engine left $name grids unsolved" >&2; exit 1; }
  [ "$(grep -c '^[1-9]\{81\}$' "$work/$name.qqwing")" = "$count" ] ||
    { echo "qqwing left $name grids unsolved" >&2; exit 1; }
}
check_set expert "$work/expert.txt" "$puzzles"
check_set seeded "$work/seeded.txt" "$grids"
cmp -s "$work/expert.ours" "$work/expert.qqwing" ||
  { echo "sudoku-engine and qqwing differ on an expert puzzle" >&2; exit 1; }

# Median (hyperfine) or best (plain loop) seconds of both programs on one
# file; with hyperfine also their mean CPU seconds (user + system), which a
# busy machine distorts less than the wall clock.
time_set() { # file -> "ours peer [ours-cpu peer-cpu]"
  local file=$1
  local ours_cmd="$tool solve < $file > /dev/null"
  local peer_cmd="qqwing --solve --one-line < $file > /dev/null"
  if command -v hyperfine >/dev/null; then
    hyperfine --warmup 1 --runs "$runs" --style none --export-json "$work/times.json" \
      -n sudoku-engine "$ours_cmd" -n qqwing "$peer_cmd" >/dev/null
    python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
cpu = [x["user"] + x["system"] for x in r]
print(r[0]["median"], r[1]["median"], cpu[0], cpu[1])' "$work/times.json"
  else
    # Best of the runs, alternating the two programs.
    : >"$work/ours.t"; : >"$work/peer.t"
    for _ in $(seq "$runs"); do
      { TIMEFORMAT=%R; time bash -c "$ours_cmd"; } 2>>"$work/ours.t"
      { TIMEFORMAT=%R; time bash -c "$peer_cmd"; } 2>>"$work/peer.t"
    done
    echo "$(sort -g "$work/ours.t" | head -1) $(sort -g "$work/peer.t" | head -1)"
  fi
}

report() { # title count ours peer [ours-cpu peer-cpu]
  awk -v t="$1" -v n="$2" -v o="$3" -v p="$4" -v oc="${5:-}" -v pc="${6:-}" 'BEGIN {
    printf "%s\n", t
    printf "  sudoku-engine solve: %.4f s (%.2f us per grid)\n", o, o * 1e6 / n
    printf "  qqwing --solve:      %.4f s (%.2f us per grid)\n", p, p * 1e6 / n
    printf "  sudoku-engine is %.1fx faster than qqwing\n", p / o
    if (oc != "")
      printf "  CPU time: %.4f s against %.4f s, %.1fx\n", oc, pc, pc / oc
  }'
}

echo "whole processes, $runs runs each (median with hyperfine, else best):"
read -r ours peer ours_cpu peer_cpu < <(time_set "$work/expert.txt")
report "$puzzles fresh qqwing expert puzzles" "$puzzles" "$ours" "$peer" "$ours_cpu" "$peer_cpu"
read -r ours peer ours_cpu peer_cpu < <(time_set "$work/seeded.txt")
report "$grids seeded grids" "$grids" "$ours" "$peer" "$ours_cpu" "$peer_cpu"

echo "in-process, per grid:"
echo "-- expert puzzles"
"$times" <"$work/expert.txt"
echo "-- seeded grids"
"$times" <"$work/seeded.txt"
solve_done
