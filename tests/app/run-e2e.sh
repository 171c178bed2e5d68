#!/usr/bin/env bash
# Runs the end-to-end scenario on its own Xvfb server.
set -euo pipefail
export XDG_RUNTIME_DIR="$(mktemp -d)" # 0700, as Qt wants
unset QT_QPA_PLATFORM
exec xvfb-run -a -s "-screen 0 1600x1280x24" /usr/bin/python3 "$(dirname "$0")/e2e.py" "$1"
