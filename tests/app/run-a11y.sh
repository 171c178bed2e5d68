#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the accessibility scenario on an Xvfb server and a D-Bus session of its
# own; that session starts the accessibility bus (at-spi-bus-launcher) when the
# game or the test first asks for it, and both buses end with the session.
set -euo pipefail
here=$(dirname "$0")
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
exec bash "$here/../../scripts/with-xvfb.sh" 1600x1280x24 \
  dbus-run-session -- /usr/bin/python3 "$here/a11y.py" "$1"
