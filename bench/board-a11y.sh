#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# New game on the real X11 platform at scale factors 1 and 2, without and with
# an accessibility client listening to every event (see board_a11y.py):
#   bash bench/board-a11y.sh [build/board-bench]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../build/board-bench}
unset QT_QPA_PLATFORM
exec bash "$here/../scripts/with-xvfb.sh" 1600x1280x24 /usr/bin/python3 "$here/board_a11y.py" "$bench"
