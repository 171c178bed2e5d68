#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the game with the real Orca (see screen_reader.py, or the script named
# second: orca_game.py) in a Thai locale, on
# the X server and D-Bus session that the orca_speech test gives it
# (cmake/OrvoXvfbTest.cmake). Skipped (status 77) only where Orca or its
# speech cannot be installed.
set -euo pipefail
here=$(dirname "$0")
for tool in orca speech-dispatcher pulseaudio; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it on Debian)"
    exit 77
  fi
done
if [ ! -e /usr/lib/speech-dispatcher-modules/sd_espeak-ng ]; then
  echo "SKIP: speech-dispatcher-espeak-ng is not installed"
  exit 77
fi
# Orca speaks in its locale's language. scripts/setup.sh generates th_TH.UTF-8;
# without it, a copy compiled into a private directory serves (a few seconds).
if ! locale -a 2>/dev/null | grep -qix 'th_TH.utf8'; then
  locales=$(mktemp -d)
  trap 'rm -rf "$locales"' EXIT
  localedef -i th_TH -c -f UTF-8 "$locales/th_TH.UTF-8"
  export LOCPATH=$locales
fi
# The short game by default; a second argument names another player script.
/usr/bin/python3 "$here/${2:-screen_reader.py}" "$1"
