#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tests under real desktops (label desktop) in a fresh Debian 12 or 13
# minbase chroot, on a clean clone of the committed tree (HEAD). As root:
#   bash tests/install/desktop-in-chroot.sh [bookworm|trixie]      (default: trixie)
# Set-up (scripts/setup.sh), the normal build, then ctest -L desktop. Logs in
# build/desktop-RELEASE/. KEEP=1 keeps the chroot afterwards; REUSE=1 takes
# the one a run with KEEP=1 left (set-up and build then only do what changed).
# BENCH=1 runs the GNOME start-up bench there instead (bench/startup-gnome.sh,
# with the peers' set-up; RUNS as the bench takes it); BENCH=orca the whole
# game by ear with that release's Orca (bench/board-orca-game.sh, RUNS games
# each way, default 2).
set -euo pipefail
cd "$(dirname "$0")/../.."
release="${1:-trixie}"
work="$PWD/build/desktop-$release"
root="$work/root"
source tests/install/chroot.sh
if [ "${REUSE:-0}" = 1 ] && [ -f "$root/etc/os-release" ]; then
  trap drop_chroot EXIT
  mount_chroot
else
  start_chroot
fi
echo "   $(in_root sh -c '. /etc/os-release && echo "$PRETTY_NAME"')"
commit="$(git rev-parse HEAD)"
rm -rf "$root/src"
orvo_clone_commit . "$commit" "$root/src"
echo "== clean clone of ${commit:0:7} in /src"

if [ "${BENCH:-0}" = 1 ]; then in_root_env+=(ORVO_BENCH_PEERS=1 "RUNS=${RUNS:-7}"); fi
if [ "${BENCH:-0}" = orca ]; then in_root_env+=("RUNS=${RUNS:-2}"); fi
echo "== bash scripts/setup.sh (log: $work/setup.log)"
in_root sh -c 'cd /src && bash scripts/setup.sh' >"$work/setup.log" 2>&1 ||
  { tail -30 "$work/setup.log"; exit 1; }
echo "   Qt $(in_root dpkg-query -W -f='${Version}' libqt6gui6)," \
  "sway $(in_root dpkg-query -W -f='${Version}' sway)," \
  "GNOME Shell $(in_root dpkg-query -W -f='${Version}' gnome-shell)," \
  "KWin $(in_root dpkg-query -W -f='${Version}' kwin-wayland)"
echo "== build (log: $work/build.log)"
in_root sh -c 'cd /src && cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j6' \
  >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; exit 1; }
mount_empty_run
if [ "${BENCH:-0}" = 1 ]; then
  echo "== bash bench/startup-gnome.sh (log: $work/bench.log)"
  in_root sh -c 'cd /src && bash bench/startup-gnome.sh' >"$work/bench.log" 2>&1 ||
    { tail -30 "$work/bench.log"; exit 1; }
  grep -E '^(wayland|xcb) ' "$work/bench.log" | sed 's/^/   /'
  exit 0
fi
if [ "${BENCH:-0}" = orca ]; then
  echo "== bash bench/board-orca-game.sh (log: $work/bench.log)"
  in_root sh -c 'cd /src && bash bench/board-orca-game.sh build/orvo-sudoku "$RUNS"' \
    >"$work/bench.log" 2>&1 || { tail -30 "$work/bench.log"; exit 1; }
  sed 's/^/   /' "$work/bench.log"
  exit 0
fi
echo "== ctest -L desktop (log: $work/ctest.log)"
status=0
in_root sh -c 'cd /src && ctest --test-dir build -L desktop -V -j4' >"$work/ctest.log" 2>&1 ||
  status=$?
# What each desktop gave (every run prints a line of it), then every problem.
grep -E '^[0-9]+: ([a-z0-9 .]+: (path|board|passed)|themes:|PROBLEM|FAIL)|tests passed|tests failed' \
  "$work/ctest.log" | sed 's/^[0-9]*: /   /' || true
exit "$status"
