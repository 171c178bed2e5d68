#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# New game, a selection move and Give up from the input to the last pixel on
# an X server, and the X requests of one New game, against sgt-solo at scales
# 1 and 2 (see newgame_x11.py): bash bench/newgame-x11.sh [build/orvo-sudoku]
# RUNS (30), SCALES ("1 2") and QUIET (0.15 s) may be set in the environment.
# Needs the peer and xtrace: ORVO_BENCH_PEERS=1 bash scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
unset QT_QPA_PLATFORM
exec bash scripts/with-xvfb.sh 3200x1400x24 /usr/bin/python3 bench/newgame_x11.py "${1:-build/orvo-sudoku}"
