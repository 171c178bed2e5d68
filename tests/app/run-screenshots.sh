#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/screenshots.sh still runs against the game as built: it plays its
# moves and writes its three pictures, each a PNG of the window's size with its
# frame (the pixels differ from run to run: a new game each time).
#   run-screenshots.sh GAME ENGINE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bash "$here/../../scripts/screenshots.sh" "$out" "$1" "$2"
# The client area is 708x567 logical pixels; the frame adds to it, but not much.
size_ok() { # PNG MIN-WIDTH MIN-HEIGHT
  local w h
  read -r w h < <(od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] &&
    [ "$w" -ge "$2" ] && [ "$w" -le $(($2 + 40)) ] && [ "$h" -ge "$3" ] && [ "$h" -le $(($3 + 80)) ] ||
    { echo "$1: ${w}x${h}, not a picture of the window" >&2; return 1; }
}
size_ok "$out/game.png" 708 567
size_ok "$out/game-2x.png" 1416 1134
size_ok "$out/verdict.png" 708 567
echo "screenshots: ok"
