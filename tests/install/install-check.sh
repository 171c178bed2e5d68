#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package as a player gets it, checked in a fresh Debian 12 or 13 chroot (not
# part of CI: it takes minutes and needs Debian's package mirror). As root:
#   bash tests/install/install-check.sh [bookworm|trixie] [orvo-sudoku_*.deb]
# (defaults: bookworm, the package in build/deb/)
# 1. debootstrap --variant=minbase RELEASE into build/install-check/root;
# 2. apt-get install ./orvo-sudoku_*.deb without recommends: Depends alone must
#    bring everything (lists the packages pulled and the sizes);
# 3. sudoku-engine generate, solve and check inside the chroot;
# 4. the game starts on an Xvfb server of this host and maps its window (time to
#    map, a screenshot, the window's icon sizes), and closes with status 0;
# 5. man finds both manual pages;
# 6. apt-get purge orvo-sudoku leaves none of the package's files behind, and
#    with the dependencies purged too the file system is as before.
# KEEP=1 keeps the chroot afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."

release=bookworm
case "${1:-}" in bookworm | trixie) release=$1 && shift ;; esac
source tests/install/chroot.sh
deb="$(realpath "${1:-$(ls build/deb/orvo-sudoku_*_amd64.deb)}")"
work="$PWD/build/install-check"
root="$work/root"

orvo_install_missing debootstrap xvfb xauth xdotool imagemagick python3-xlib
start_chroot

in_root apt-get -q update >/dev/null
# What the file system holds before the game, to compare after the purge.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
    -o -path ./run -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
    -o -path ./var/log -o -path ./root \) -prune -o -print | LC_ALL=C sort)
}
snapshot >"$work/files-before.txt"
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/packages-before.txt"

cp "$deb" "$root/tmp/"
name="$(basename "$deb")"
echo "== apt-get install ./$name (with recommends it would be:"
in_root apt-get -s install "./tmp/$name" | grep -E '^[0-9]+ upgraded' | sed 's/^/   /'
echo "   ) without recommends:"
in_root apt-get install -y --no-install-recommends "./tmp/$name" >"$work/apt-install.log" 2>&1 ||
  { tail -30 "$work/apt-install.log"; exit 1; }
grep -E '^(Need to get|After this operation|[0-9]+ upgraded)' "$work/apt-install.log" | sed 's/^/   /'
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/packages-after.txt"
comm -13 "$work/packages-before.txt" "$work/packages-after.txt" >"$work/packages-pulled.txt"
echo "   packages pulled ($(($(wc -l <"$work/packages-pulled.txt") - 1)) besides orvo-sudoku):"
grep -vx orvo-sudoku "$work/packages-pulled.txt" | paste -sd' ' | fold -s -w 96 | sed 's/^/     /'
echo "   orvo-sudoku Installed-Size: $(in_root dpkg-query -W -f='${Installed-Size}' orvo-sudoku) KiB"
echo "   orvo-sudoku Depends: $(in_root dpkg-query -W -f='${Depends}' orvo-sudoku)"

echo "== sudoku-engine in the chroot"
in_root sudoku-engine generate --count 3 >"$work/games.txt"
cat "$work/games.txt" | sed 's/^/   /'
grep -cE '^[1-9.]{81} [1-9]{81}$' "$work/games.txt" | grep -qx 3 || { echo "FAIL: not three games" >&2; exit 1; }
verdicts="$(cut -d' ' -f2 "$work/games.txt" | in_root sudoku-engine check | sort -u)"
[ "$verdicts" = true ] || { echo "FAIL: a solution fails check: $verdicts" >&2; exit 1; }
cut -d' ' -f1 "$work/games.txt" | in_root sudoku-engine solve | in_root sudoku-engine check | sort -u |
  grep -qx true || { echo "FAIL: solve did not complete a puzzle" >&2; exit 1; }
echo "   generate, check and solve: ok"

echo "== fonts in the chroot"
echo "   Tahoma, Thai text: $(in_root fc-match 'Tahoma:lang=th')"
echo "   Arial: $(in_root fc-match Arial)"

echo "== the game on Xvfb"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounts+=("$root/tmp/.X11-unix")
install -d -m 0700 "$root/tmp/runtime-root"
bash scripts/with-xvfb.sh 1280x1024x24 /usr/bin/python3 tests/install/window.py "$root" "$work/window.png" |
  sed 's/^/   /'
[ "${PIPESTATUS[0]}" -eq 0 ] || exit 1

echo "== man pages"
# man-db for this step only: afterwards exactly what it brought is purged again.
in_root dpkg-query -W -f='${Package}\n' | sort >"$work/packages-game.txt"
in_root apt-get install -y --no-install-recommends man-db >/dev/null 2>&1
for page in orvo-sudoku sudoku-engine; do
  echo "   $(in_root man -w "$page"): $(in_root env MANWIDTH=80 man "$page" 2>/dev/null | sed -n 4p | sed 's/^ *//')"
done
in_root dpkg-query -W -f='${Package}\n' | sort | comm -13 "$work/packages-game.txt" - |
  xargs chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y >/dev/null 2>&1

echo "== apt-get purge orvo-sudoku"
in_root dpkg-query -L orvo-sudoku >"$work/package-paths.txt"
in_root apt-get purge -y orvo-sudoku >"$work/apt-purge.log" 2>&1
left=0
while read -r path; do
  [ "$path" != /. ] && [ -e "$root$path" ] || continue
  # Directories such as /usr/share/man belong to other packages as well.
  if [ -d "$root$path" ] && [ -n "$(in_root dpkg-query -S "$path" 2>/dev/null)" ]; then continue; fi
  echo "   left behind: $path"
  left=1
done <"$work/package-paths.txt"
[ "$left" -eq 0 ] || { echo "FAIL: files left behind" >&2; exit 1; }
echo "   none of its $(wc -l <"$work/package-paths.txt") paths is left"
in_root apt-get autoremove --purge -y >"$work/apt-autoremove.log" 2>&1
snapshot >"$work/files-after.txt"
if diff "$work/files-before.txt" "$work/files-after.txt" >"$work/files-diff.txt"; then
  echo "   with its dependencies purged too, the file system is as before"
else
  echo "   with its dependencies purged too, these paths differ from before:"
  sed 's/^/     /' "$work/files-diff.txt"
fi
echo "install check: ok"
