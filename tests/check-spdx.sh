#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every tracked file names its licence in an SPDX-License-Identifier line within
# its first five lines (after a #! line, an XML declaration or a man page's title
# line), so that a file added without one is caught:
#   bash tests/check-spdx.sh [SOURCE_DIR]
# Files that cannot hold a comment, or are data or the licence itself, are left
# out below. Outside a git checkout (an unpacked source package) there is no list
# of tracked files: the check is skipped (status 77).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }

# The metainfo is public domain, as AppStream wants; everything else is GPL.
licence_of() {
  case "$1" in
    src/app/com.example.orvosudoku.metainfo.xml) echo CC0-1.0 ;;
    *) echo GPL-3.0-or-later ;;
  esac
}

bad=0
checked=0
while IFS= read -r -d '' f; do
  case "$f" in
    LICENSE | *.md | *.png | *.json | tests/fuzz/regressions/* | tests/app/installed-files.txt) continue ;;
    bench/data/*.txt) continue ;; # grid lines, which the tool reads as they are
    debian/changelog | debian/copyright | debian/source/format) continue ;;
  esac
  # Deleted from the working tree but not yet from the index: nothing to read.
  [ -f "$f" ] || continue
  checked=$((checked + 1))
  want="SPDX-License-Identifier: $(licence_of "$f")"
  if ! head -n 5 "$f" | grep -qF "$want"; then
    echo "$f: no \"$want\" in its first five lines" >&2
    bad=1
  fi
done < <(git ls-files -z)
[ "$bad" -eq 0 ] || exit 1
echo "SPDX lines: all $checked files"
