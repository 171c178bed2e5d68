#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# New game on the real X11 platform without and with the real Orca running
# (see board_orca.py):   bash bench/board-orca.sh [build/board-bench]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build/board-bench}
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
exec bash "$here/../scripts/with-xvfb.sh" 1600x1280x24 \
  dbus-run-session -- /usr/bin/python3 "$here/board_orca.py" "$(realpath "$bench")"
