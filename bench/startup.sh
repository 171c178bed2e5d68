#!/usr/bin/env bash
# Times the game's start-up against sgt-solo under Xvfb: bash bench/startup.sh [build/orvo-sudoku]
# Needs the peer: ORVO_BENCH_PEERS=1 bash scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export XDG_RUNTIME_DIR="$(mktemp -d)" # 0700, as Qt wants
exec xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/python3 bench/startup.py "${1:-build/orvo-sudoku}"
