#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the game's start-up against the Qt floor (build/qt-floor) and sgt-solo under Xvfb:
#   bash bench/startup.sh [build/orvo-sudoku]
# Needs the peer: ORVO_BENCH_PEERS=1 bash scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/with-xvfb.sh 1280x1024x24 /usr/bin/python3 bench/startup.py "${1:-build/orvo-sudoku}"
