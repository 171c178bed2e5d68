#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the window-manager centring check on an Xvfb server of its own.
set -euo pipefail
here=$(dirname "$0")
unset QT_QPA_PLATFORM
exec bash "$here/../../scripts/with-xvfb.sh" 1600x1280x24 /usr/bin/python3 "$here/wm-centring.py" "$1"
