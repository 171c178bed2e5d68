#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the upstream tarball of a commit, the same bytes on every machine:
#   bash scripts/make-orig.sh [COMMIT] [OUTPUT DIRECTORY]   (defaults: HEAD, build/deb)
# It writes OUTPUT/orvo-sudoku_VERSION.orig.tar.xz (VERSION from the commit's
# CMakeLists.txt) and prints its name and SHA-256; debian/README.source says why
# it is made this way.
#
# The tar: git archive of the commit without debian/. Every member carries the
# commit's time, owner root, modes from git's own (tar.umask 0002, given here so
# that no user's git configuration can change it), and the commit id in a pax
# header: nothing from the machine or the moment.
#
# The compression: xz's single-threaded encoder (-T1), preset 6 and CRC64 all
# given. Since xz 5.6 the default is the multi-threaded encoder, whose output
# differs (block sizes in the headers); the single-threaded one has written the
# same bytes for the same input and settings since xz 5.0.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")"
out="${2:-$root/build/deb}"
version="$(git -C "$root" show "$commit:CMakeLists.txt" |
  sed -nE 's/^project\([A-Za-z]+ VERSION ([0-9.]+) .*/\1/p')"
[ -n "$version" ] || { echo "no project(... VERSION ...) in $commit's CMakeLists.txt" >&2; exit 1; }
mkdir -p "$out"
tarball="$out/orvo-sudoku_$version.orig.tar.xz"
git -C "$root" -c tar.umask=0002 archive --format=tar --prefix="orvo-sudoku-$version/" \
  "$commit" -- . ':(exclude)debian' |
  xz --format=xz --threads=1 -6 --check=crc64 >"$tarball.new"
mv "$tarball.new" "$tarball"
sha256sum "$tarball" | sed "s|  $out/|  |"
