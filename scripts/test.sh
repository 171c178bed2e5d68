#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds into build/ and runs the whole test suite;
# then builds everything again with AddressSanitizer, UBSan and leak detection
# into build/asan and runs the whole suite there too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
# A private runtime directory of our own (mktemp makes it 0700).
export XDG_RUNTIME_DIR="$(mktemp -d)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The sanitizer build. Any report fails the test that caused it: ASan and UBSan
# stop at the first error (the code is also built with -fno-sanitize-recover),
# and LeakSanitizer checks every test process at its exit.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_SANITIZE=ON \
  -DORVO_BUILD_BENCH=OFF
cmake --build build/asan -j"$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/memcheck/lsan.supp:print_suppressions=0"
ctest --test-dir build/asan --output-on-failure -j"$(nproc)"
