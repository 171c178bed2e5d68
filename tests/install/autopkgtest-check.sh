#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the package's autopkgtest (debian/tests) in a fresh Debian 12 minbase
# chroot, against the source and binary packages that scripts/build-deb.sh left
# in build/deb/ (not part of CI: it takes minutes and needs Debian's mirror).
# As root:
#   bash tests/install/autopkgtest-check.sh
# autopkgtest runs inside the chroot with its null runner: the chroot is the
# test bed, in which it installs the .deb and each test's Depends with apt.
# Logs and artifacts (the game's screenshot) land in build/autopkgtest-check/out.
# KEEP=1 keeps the chroot afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/install/chroot.sh
dsc="$(ls build/deb/orvo-sudoku_*.dsc)"
deb="$(ls build/deb/orvo-sudoku_*_amd64.deb)"
work="$PWD/build/autopkgtest-check"
root="$work/root"

start_chroot

# autopkgtest itself, and what unpacks the source package (dpkg-source).
in_root apt-get -q update >/dev/null
in_root apt-get install -y --no-install-recommends autopkgtest dpkg-dev xz-utils \
  >"$work/apt.log" 2>&1 || { tail -30 "$work/apt.log"; exit 1; }
echo "== $(in_root dpkg-query -W -f='autopkgtest ${Version}' autopkgtest)"

mkdir -p "$root/tmp/pkg"
# The .dsc and the tarballs it lists, and the binary package.
cp "$dsc" "$deb" "$root/tmp/pkg/"
sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* //p' "$dsc" | while read -r f; do
  cp "build/deb/$f" "$root/tmp/pkg/"
done
rm -rf "$work/out"
t0=$SECONDS
status=0
in_root autopkgtest --output-dir /tmp/out "/tmp/pkg/$(basename "$dsc")" \
  "/tmp/pkg/$(basename "$deb")" -- null >"$work/autopkgtest.log" 2>&1 || status=$?
cp -r "$root/tmp/out" "$work/out" 2>/dev/null || true
echo "== autopkgtest: exit status $status in $((SECONDS - t0)) s"
sed 's/^/   /' "$work/out/summary" 2>/dev/null || tail -40 "$work/autopkgtest.log"
# 0: all passed; 2: at least one test skipped, none failed; anything else fails.
[ "$status" -eq 0 ] || { tail -60 "$work/autopkgtest.log"; exit 1; }
# What the tests printed.
grep -E '^(Thai|window class|time to map|window icon|closed with|sudoku-engine: ok)' \
  "$work/autopkgtest.log" | sed 's/^/   /'
echo "autopkgtest check: ok"
