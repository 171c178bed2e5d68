#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the scripted game (new game, moves, marks, give up, check, window
# destroyed three times) under valgrind memcheck. Fails on any memory error
# and on any block definitely or indirectly lost. Not part of CI: it takes
# about a minute. Needs valgrind (apt-get install valgrind).
#   usage: tests/memcheck/run-memcheck.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j2 --target memcheck_tests
export QT_QPA_PLATFORM=offscreen
# A private runtime directory of our own (mktemp makes it 0700).
export XDG_RUNTIME_DIR="$(mktemp -d)"
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --num-callers=40 --error-exitcode=1 \
  "$build/memcheck_tests"
