#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up to the first frame under GNOME Shell headless (native Wayland and
# XWayland), the game against the Qt floor (build/qt-floor) and gnome-sudoku:
#   bash bench/startup-gnome.sh [build/orvo-sudoku]
# Needs the peer: ORVO_BENCH_PEERS=1 bash scripts/setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec /usr/bin/python3 bench/startup_gnome.py "$(realpath "${1:-build/orvo-sudoku}")"
