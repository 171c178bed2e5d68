# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the benchmarks that time `sudoku-engine solve`, from the
# repository's top directory, after they have read their arguments.

# Sets tool and times to the build's sudoku-engine and engine-solve-times,
# and stops when either is not built:   solve_tools BUILD-DIR
solve_tools() {
  tool="$1/sudoku-engine"
  times="$1/engine-solve-times"
  local p
  for p in "$tool" "$times"; do
    [ -x "$p" ] || { echo "no $p: build first" >&2; exit 1; }
  done
}

# A scratch directory in work, removed at exit, and the machine's load as the
# run begins; solve_done prints it as the run ends (a busy machine shows there).
solve_start() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "load before: $(uptime)"
}
solve_done() {
  echo "load after: $(uptime)"
}
