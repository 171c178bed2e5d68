#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what a desktop and the
# Debian package rely on: exactly the files in installed-files.txt (the package
# ships the same list under /usr), icons of the size their directory names, and
# a desktop entry and AppStream metainfo that their validators accept silently.
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

if ! diff -u "$here/installed-files.txt" <(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort); then
  echo "installed files differ from installed-files.txt (- expected, + installed)" >&2
  exit 1
fi
test -x "$prefix/games/orvo-sudoku"
test -x "$prefix/games/sudoku-engine"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for png in "$prefix"/share/icons/hicolor/*x*/apps/orvo-sudoku.png; do
  dir="$(basename "$(dirname "$(dirname "$png")")")"
  size="$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')"
  if [ "$size" != "$dir" ]; then
    echo "$png is $size" >&2
    exit 1
  fi
done

desktop="$prefix/share/applications/com.example.orvosudoku.desktop"
desktop-file-validate "$desktop"
grep -q '^Exec=orvo-sudoku$' "$desktop"
grep -q '^Icon=orvo-sudoku$' "$desktop"
# With --pedantic every hint shows as a line "E: ", "W: ", "I: " or "P: "; any fails.
status=0
report="$(appstreamcli validate --pedantic --no-net \
  "$prefix/share/metainfo/com.example.orvosudoku.metainfo.xml" 2>&1)" || status=$?
# AppStream 1.x wants the maker in <developer id><name>, which AppStream 0.16
# (Debian 12) predates: there, and only there, it is the one hint allowed.
if [ "$(appstreamcli --version | grep -oE '[0-9]+' | head -1)" = 0 ]; then
  report="$(grep -vE '^I: com\.example\.orvosudoku:[0-9]+: unknown-tag developer$' <<<"$report" || true)"
fi
if [ "$status" -ne 0 ] || grep -qE '^[EWIP]: ' <<<"$report"; then
  echo "$report" >&2
  exit 1
fi

# The drawing's <svg> element near its top: image loaders that tell SVG by its
# first few hundred bytes (AppStream 1.x's compose among them) reject the icon
# when comments before the element push it further.
svg="$prefix/share/icons/hicolor/scalable/apps/orvo-sudoku.svg"
if ! head -c 200 "$svg" | grep -q '<svg'; then
  echo "$svg: no <svg element within its first 200 bytes" >&2
  exit 1
fi

# The software catalogue a distribution or a Flatpak build composes from the
# installed tree: exactly our one component, its icon cached at 48, 64 and 128
# pixels, and no error or warning (any hint fails as above). AppStream 1.x reads
# the SVG through gdk-pixbuf's loader from librsvg2-common (without it: the same
# file-read-error). The compose addon (package appstream-compose) may be missing
# where the test build's dependencies are not all installed: then this part says
# so and is skipped.
if appstreamcli compose --help >/dev/null 2>&1; then
  composed="$(mktemp -d)"
  trap 'rm -rf "$prefix" "$composed"' EXIT
  status=0
  report="$(appstreamcli compose --no-net --no-color --print-report=short --origin=orvo \
    --prefix=/ --result-root="$composed" "$prefix" 2>&1)" || status=$?
  # Colours are printed even with --no-color by some versions.
  report="$(sed 's/\x1b\[[0-9;]*m//g' <<<"$report")"
  if [ "$(appstreamcli --version | grep -oE '[0-9]+' | head -1)" = 0 ]; then
    # The same <developer> hint as above, validate having shown it the only unknown tag.
    report="$(grep -vE '^ *I: asv-unknown-tag$' <<<"$report" || true)"
  fi
  catalogue="$(find "$composed" -name 'orvo.xml.gz' | head -1)"
  if [ "$status" -ne 0 ] || grep -qE '^ *[EWIP]: ' <<<"$report" || [ -z "$catalogue" ]; then
    echo "appstreamcli compose (exit status $status):" >&2
    echo "$report" >&2
    exit 1
  fi
  ids="$(zcat "$catalogue" | grep -oE '<id>[^<]*</id>' | paste -sd' ')"
  if [ "$ids" != "<id>com.example.orvosudoku</id>" ]; then
    echo "composed catalogue: components $ids, not the game's one" >&2
    exit 1
  fi
  for size in 48 64 128; do
    if ! zcat "$catalogue" | grep -qE "<icon type=\"cached\"[^>]* width=\"$size\" height=\"$size\"" ||
      [ ! -s "$(dirname "$catalogue")/../icons/orvo/${size}x${size}/com.example.orvosudoku.png" ]; then
      echo "composed catalogue: no $size px icon" >&2
      zcat "$catalogue" | grep '<icon' >&2 || true
      exit 1
    fi
  done
  echo "appstreamcli compose: one component, icons at 48, 64 and 128 px"
else
  echo "appstreamcli compose: not available here (appstream-compose), skipped"
fi
echo "install layout: ok"
