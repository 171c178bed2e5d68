#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the package in a fresh Debian 12 or 13 minbase chroot, to show that the
# Build-Depends in debian/control are all a build needs (not part of CI). As root:
#   bash tests/install/build-in-chroot.sh [bookworm|trixie]   (default: bookworm)
# DEB_BUILD_OPTIONS=nocheck skips the tests.
# Clones the committed tree (HEAD) into build/build-check/root/src, installs
# build-essential and apt-get build-dep there, and runs dpkg-buildpackage -us -uc -b.
# KEEP=1 keeps the chroot afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
release="${1:-bookworm}"
source tests/install/chroot.sh
start_chroot_with_clone build-check
in_root_env=(DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}")
rm -rf "$root/src/.git"
in_root apt-get -q update >/dev/null
in_root apt-get install -y --no-install-recommends build-essential >"$work/apt.log" 2>&1
in_root sh -c 'cd /src && apt-get build-dep -y --no-install-recommends ./' >>"$work/apt.log" 2>&1 ||
  { tail -30 "$work/apt.log"; exit 1; }
echo "build dependencies installed: $(grep -E '^[0-9]+ upgraded' "$work/apt.log" | tail -1)"
t0=$SECONDS
in_root sh -c 'cd /src && dpkg-buildpackage -us -uc -b' >"$work/build.log" 2>&1 ||
  { tail -60 "$work/build.log"; exit 1; }
grep -E 'tests passed|Total Test time' "$work/build.log" || true
cp "$root"/orvo-sudoku_*.deb "$work/"
echo "built in $((SECONDS - t0)) s: $(ls "$work"/orvo-sudoku_*_amd64.deb | grep -v dbgsym)"
