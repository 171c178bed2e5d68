#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang into build/fuzz and runs each one in
# turn for a bounded time (seconds per target, default 600), one job each.
# New corpus entries stay in build/fuzz/corpus/<target>. A crash stops the run;
# copy the crash file into tests/fuzz/regressions/<target>/ so that the
# fuzz_regressions test replays it from then on.
#   usage: tests/fuzz/run-fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(grid_lines seeded_solve tool_check tool_solve)

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVO_FUZZ=ON -DORVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target $(printf 'fuzz_%s ' "${targets[@]}")

for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz_$t for ${seconds}s"
  # In-process, one target at a time (the machine has two cores). The saved
  # inputs are read as seeds; new entries go to the first directory.
  # The solver target reads only 24 bytes; longer inputs would only bloat the
  # corpus. The tool's long seed input (past its 64 KiB read buffer) is replayed
  # whole by the regression test; fuzzing stays with short inputs, for speed.
  extra=()
  [ "$t" = seeded_solve ] && extra=(-max_len=24)
  [ "$t" = tool_check ] && extra=(-max_len=4096)
  # A few grid lines per input; an input that takes a second is a finding.
  [ "$t" = tool_solve ] && extra=(-max_len=512 -timeout=1)
  "$build/fuzz_$t" "${extra[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$corpus" tests/fuzz/regressions/"$t"
done
