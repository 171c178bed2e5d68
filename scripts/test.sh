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
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The sanitizer build; any sanitizer report fails the test that caused it.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVO_SANITIZE=ON \
  -DORVO_BUILD_BENCH=OFF
cmake --build build/asan -j"$(nproc)"
source scripts/sanitizer-env.sh
ctest --test-dir build/asan --output-on-failure -j"$(nproc)"
