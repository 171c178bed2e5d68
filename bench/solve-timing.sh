# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the benchmarks that time `sudoku-engine solve`, from the
# repository's top directory, after they have read their arguments.

# The set-up they share:   solve_setup BUILD-DIR [PROGRAM...]
# Sets tool and times to the build's sudoku-engine and engine-solve-times and
# stops when either is not built or a PROGRAM named (a peer, hyperfine) is
# not installed; then makes a scratch directory in work, removed at exit, and
# prints the machine's load as the run begins. solve_done prints it as the
# run ends (a busy machine shows there).
solve_setup() {
  tool="$1/sudoku-engine"
  times="$1/engine-solve-times"
  shift
  local p
  for p in "$tool" "$times"; do
    [ -x "$p" ] || { echo "no $p: build first" >&2; exit 1; }
  done
  for p in "$@"; do
    command -v "$p" >/dev/null || {
      echo "$p is not installed (ORVO_BENCH_PEERS=1 bash scripts/setup.sh)" >&2
      exit 1
    }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "load before: $(uptime)"
}
solve_done() {
  echo "load after: $(uptime)"
}
