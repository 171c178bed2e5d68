#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `sudoku-engine solve` on the saved grid sets of bench/data, against
# `qqwing --solve` as whole processes (CPU and wall time per grid), then
# in-process per grid (median, mean and worst of engine-solve-times, with the
# slowest grids of each set), and the instructions per grid where valgrind is
# installed. The sets:
#   solve-minimal.txt      minimal puzzles, one completion each (22-26 givens)
#   solve-one-removed.txt  such puzzles with one given taken away: several
#   solve-sparse.txt       5 to 30 random digits: one, several or none
#   solve-slowest.txt      the slowest grids the slow-grid searches have found
#   solve-tail.txt         the slowest sparse grids with several completions
#                          that the long searches (--sparse) found, one of
#                          each family the climbs made, in the order found:
#                          - against the counter as it was (up to a second
#                            then) and as it is (up to a millisecond)
#                          - six against the walk's test that learns, before
#                            it checked units (up to a millisecond too)
#                          - the slowest five of the hunts against the older
#                            counter and the final test, four puzzle-like
#                            ones (19-25 digits) against the final test, two
#                            (20 and 26 digits) against a variant of it with
#                            locked candidates
#                          - the slowest of nine families a 40-minute hunt
#                            against the final test found (up to 250 us)
#                          - the slowest of six families two pairs of
#                            40-minute hunts side by side found, against that
#                            test and against its decisions by the cell met
#                            in a conflict most recently (up to 320 us)
#                          - the slowest of a 40-minute hunt against the test
#                            with locked candidates, and of a pair side by
#                            side, against the test before them (up to
#                            500 us) and after
#                          - the slowest two families of a 30-minute hunt
#                            against the test as it is now (up to 150 us)
#                          - the slowest three of a 60-minute hunt of 14
#                            processes against the same (up to 60 us)
# plus fresh qqwing expert puzzles when a count is given. The first three are
# made again, the same, by
#   engine-make-sets minimal --count 2000 --seed 25
#   engine-make-sets one-removed --count 2000 --seed 26
#   engine-make-sets sparse --count 2000 --seed 27
# and bench/slow-solve-search.sh adds candidates for the last two.
#
# For the whole-process times each set is read several times over (copies;
# the slowest set a hundred times that, the tail set ten times that), so that
# a run lasts long enough for the start of the process and the shell not to
# count.
#
#   bench/solve-sets.sh [build-dir] [runs] [expert-puzzles] [copies]
#   (defaults: build 5 0 10)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source-path=SCRIPTDIR
source bench/solve-timing.sh
build=${1:-build}
runs=${2:-5}
puzzles=${3:-0}
copies=${4:-10}
have_qqwing=false
command -v qqwing >/dev/null && have_qqwing=true
solve_setup "$build" hyperfine
sets=(minimal one-removed sparse slowest tail)
for s in "${sets[@]}"; do
  cp "bench/data/solve-$s.txt" "$work/$s.txt"
done
if [ "$puzzles" -gt 0 ]; then
  $have_qqwing || { echo "expert puzzles need qqwing" >&2; exit 1; }
  qqwing --generate "$puzzles" --difficulty expert --one-line >"$work/expert.txt"
  sets=(expert "${sets[@]}")
fi

# Whole processes: hyperfine's median wall time and mean CPU time (user +
# system, which a busy machine distorts less), per grid of the set.
declare -A cpu_of
printf '%-12s %6s  %-28s %-28s\n' set "grids read" "sudoku-engine (CPU / wall)" "qqwing (CPU / wall)"
for s in "${sets[@]}"; do
  f="$work/$s.copies"
  case $s in
  slowest) k=$((copies * 100)) ;;
  tail) k=$((copies * 10)) ;;
  *) k=$copies ;;
  esac
  for _ in $(seq "$k"); do cat "$work/$s.txt"; done >"$f"
  n=$(wc -l <"$f")
  cmds=(-n sudoku-engine "$tool solve < $f > /dev/null")
  # qqwing's search takes minutes on the sparse grids without a completion.
  case $s in expert | minimal | one-removed)
    $have_qqwing && cmds+=(-n qqwing "qqwing --solve --one-line < $f > /dev/null") ;;
  esac
  hyperfine --warmup 1 --runs "$runs" --style none --export-json "$work/t.json" "${cmds[@]}" >/dev/null
  line=$(python3 -c '
import json, sys
n = int(sys.argv[2])
out = []
for r in json.load(open(sys.argv[1]))["results"]:
    cpu = (r["user"] + r["system"]) * 1e6 / n
    out.append("%8.2f / %8.2f us/grid" % (cpu, r["median"] * 1e6 / n))
    out.append("%.4f" % cpu)
print(" | ".join(out))' "$work/t.json" "$n")
  ours=$(echo "$line" | awk -F' [|] ' '{print $1}')
  cpu_of[$s]=$(echo "$line" | awk -F' [|] ' '{print $2}')
  peer=$(echo "$line" | awk -F' [|] ' '{print $3}')
  printf '%-12s %6d  %-28s %-28s\n' "$s" "$n" "$ours" "${peer:--}"
done
base=${cpu_of[minimal]}
for s in one-removed sparse; do
  awk -v s="$s" -v a="${cpu_of[$s]}" -v b="$base" \
    'BEGIN { printf "%s: %.2fx the CPU time per grid of the minimal puzzles\n", s, a / b }'
done

# Instructions per grid, whole process (valgrind's count, one run): the same
# on a busy machine as on an idle one, so small changes show where the times
# above are lost in another process's noise.
if command -v valgrind >/dev/null; then
  echo "instructions per grid (valgrind --tool=callgrind, whole process):"
  declare -A ir_of
  for s in "${sets[@]}"; do
    n=$(wc -l <"$work/$s.txt")
    ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tool" solve \
      <"$work/$s.txt" 2>&1 >/dev/null | awk '/Collected/ { print $4 }')
    ir_of[$s]=$((ir / n))
    printf '%-12s %10d\n' "$s" "${ir_of[$s]}"
  done
  for s in one-removed sparse; do
    awk -v s="$s" -v a="${ir_of[$s]}" -v b="${ir_of[minimal]}" \
      'BEGIN { printf "%s: %.2fx the instructions per grid of the minimal puzzles\n", s, a / b }'
  done
fi

echo "in-process, per grid (best of 20 runs each), slowest three:"
for s in "${sets[@]}"; do
  echo "-- $s"
  "$times" --runs 20 --worst 3 <"$work/$s.txt"
done
solve_done
