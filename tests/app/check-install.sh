#!/usr/bin/env bash
# Installs the build into a scratch prefix and validates what a desktop needs.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/orvo-sudoku"
test -f "$prefix/share/icons/hicolor/32x32/apps/orvo-sudoku.png"
desktop-file-validate "$prefix/share/applications/com.example.OrvoSudoku.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.example.OrvoSudoku.metainfo.xml"
grep -q '^Exec=orvo-sudoku$' "$prefix/share/applications/com.example.OrvoSudoku.desktop"
echo "install layout: ok"
