#!/usr/bin/env bash
# The committed PNGs must be what scripts/make-icons.sh renders from the drawing
# today: fails when the SVG was changed and the PNGs were not made again. The
# pixels are compared, not the bytes, with a small tolerance: another release's
# librsvg or libpng may encode or antialias the same picture a little differently.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (librsvg2-bin)" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
bash "$root/scripts/make-icons.sh" "$out"
status=0
for png in "$out"/*.png; do
  committed="$root/src/app/icons/$(basename "$png")"
  # The number of pixels whose colour or alpha differs by more than 3 %
  # (ImageMagick 7 appends the normalised figure in brackets).
  differ="$(compare -metric AE -fuzz 3% "$png" "$committed" null: 2>&1 || true)"
  if ! [[ "${differ%% *}" =~ ^[0-9]+$ ]] || [ "${differ%% *}" -ne 0 ]; then
    echo "src/app/icons/$(basename "$png") is out of date ($differ): run scripts/make-icons.sh" >&2
    status=1
  fi
done
exit $status
