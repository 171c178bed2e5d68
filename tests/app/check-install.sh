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
echo "install layout: ok"
