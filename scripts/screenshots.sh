#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# PNG screenshots of the real window, under openbox on an Xvfb server of their
# own, for the README and software catalogues:
#   bash scripts/screenshots.sh [OUTPUT DIRECTORY [GAME [ENGINE]]]
# (defaults: docs/screenshots, build/orvo-sudoku, build/sudoku-engine; builds
# those two into build/ first when they are missing). Writes game.png (a game in
# progress: digits entered, pencil marks, a cell selected), game-2x.png (the
# same at scale factor 2) and verdict.png (Check board's verdict box);
# scripts/screenshots.py says how. Each run draws a new game: commit the
# pictures only when the window's look has changed.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
game="${2:-build/orvo-sudoku}"
engine="${3:-build/sudoku-engine}"
if [ ! -x "$game" ] || [ ! -x "$engine" ]; then
  bash scripts/setup.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j"$(nproc)" --target orvo-sudoku sudoku-engine
fi
unset QT_QPA_PLATFORM
exec bash scripts/with-xvfb.sh 1600x1280x24 /usr/bin/python3 scripts/screenshots.py \
  "$(realpath "$game")" "$(realpath "$engine")" "$out"
