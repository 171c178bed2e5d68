#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon drawing src/app/icons/orvo-sudoku.svg into the PNG sizes a
# desktop asks for (src/app/icons/orvo-sudoku-N.png). Run it after changing the
# drawing and commit the PNGs with it; the test AppIcon.PngsMatchTheirDrawing checks that
# they are up to date.
#   bash scripts/make-icons.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
out="${1:-src/app/icons}"
orvo_install_missing librsvg2-bin
mkdir -p "$out"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" src/app/icons/orvo-sudoku.svg \
    --output "$out/orvo-sudoku-$size.png"
done
