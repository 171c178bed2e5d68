#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The committed PNGs must be what scripts/make-icons.sh renders from the drawing
# today: fails when the SVG was changed and the PNGs were not made again.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (librsvg2-bin)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bash "$root/scripts/make-icons.sh" "$out"
status=0
for png in "$out"/*.png; do
  cmp -s "$png" "$root/src/app/icons/$(basename "$png")" || {
    echo "src/app/icons/$(basename "$png") is out of date: run scripts/make-icons.sh" >&2
    status=1
  }
done
exit $status
