#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What CI runs, on a fresh Debian 12 or 13 as a new contributor has it (not part
# of CI, which runs on Debian 12 machines). As root:
#   bash tests/install/ci-in-chroot.sh [bookworm|trixie]      (default: trixie)
# 1. debootstrap --variant=minbase RELEASE into build/ci-RELEASE/root;
# 2. a clean clone of the committed tree (HEAD) in /src there;
# 3. bash scripts/setup.sh (timed), then bash .ci/run: both builds and both
#    test runs, the e2e on an Xvfb server of the chroot's own;
# 4. with PACKAGE=1 also scripts/build-deb.sh (that release's debhelper,
#    lintian and hardening-check), leaving the .deb in build/ci-RELEASE/ for
#    install-check.sh, and the orig tarball compared with the one this host
#    makes of the same commit (the same SHA-256, or it fails); PACKAGE=only
#    leaves out steps 3 (set-up and CI) for the package alone. DEB_BUILD_OPTIONS
#    is passed on (nocheck: the package without its tests).
# Logs in build/ci-RELEASE/. KEEP=1 keeps the chroot afterwards.
set -euo pipefail
cd "$(dirname "$0")/../.."
release="${1:-trixie}"
source tests/install/chroot.sh
start_chroot_with_clone "ci-$release"
echo "   $(in_root sh -c '. /etc/os-release && echo "$PRETTY_NAME, Debian $(cat /etc/debian_version)"')"
echo "== clean clone of ${commit:0:7} in /src"

if [ "${PACKAGE:-0}" != only ]; then
  echo "== bash scripts/setup.sh"
  t0=$SECONDS
  in_root sh -c 'cd /src && bash scripts/setup.sh' >"$work/setup.log" 2>&1 ||
    { tail -30 "$work/setup.log"; exit 1; }
  echo "   done in $((SECONDS - t0)) s: $(grep -E '^[0-9]+ upgraded' "$work/setup.log" | tail -1)"
  echo "   $(in_root sh -c 'g++ --version | head -1; clang --version | head -1; cmake --version | head -1' | paste -sd';')"
  echo "   Qt $(in_root dpkg-query -W -f='${Version}' qt6-base-dev)," \
    "AppStream $(in_root dpkg-query -W -f='${Version}' appstream)"

  mount_empty_run
  echo "== bash .ci/run (log: $work/ci.log)"
  t0=$SECONDS
  status=0
  in_root sh -c 'cd /src && bash .ci/run' >"$work/ci.log" 2>&1 || status=$?
  # One summary line per CTest run: the normal build, then the sanitizer build;
  # then any compiler warning. A grep that finds nothing must not end the script.
  grep -E 'tests passed|tests failed|The following tests FAILED|^[[:space:]]+[0-9]+ - ' "$work/ci.log" | sed 's/^/   /' || true
  grep -E '(warning|error):' "$work/ci.log" | sort -u | head -20 | sed 's/^/   /' || true
  echo "   finished in $((SECONDS - t0)) s with status $status"
  [ "$status" -eq 0 ] || { tail -40 "$work/ci.log"; echo "FAIL: .ci/run on $release" >&2; exit 1; }
fi

if [ "${PACKAGE:-0}" != 0 ]; then
  echo "== bash scripts/build-deb.sh (log: $work/deb.log)"
  t0=$SECONDS
  # hardening-check (devscripts) for build-deb.sh to run on the programs.
  in_root sh -c 'apt-get -q update && apt-get install -y --no-install-recommends devscripts' >"$work/devscripts.log" 2>&1 ||
    { tail -30 "$work/devscripts.log"; exit 1; }
  in_root env ${DEB_BUILD_OPTIONS:+DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS"} \
    sh -c 'cd /src && bash scripts/build-deb.sh' >"$work/deb.log" 2>&1 ||
    { tail -40 "$work/deb.log"; echo "FAIL: build-deb.sh on $release" >&2; exit 1; }
  grep -E '^(orig tarball|package files|lintian)|^[NO]: |^/usr/games/|^ [A-Z].*: ' \
    "$work/deb.log" | sed 's/^/   /'
  cp "$root"/src/build/deb/orvo-sudoku_*.deb "$work/"
  echo "   built in $((SECONDS - t0)) s: $(ls "$work"/orvo-sudoku_*_amd64.deb | grep -v dbgsym)"
  # The same commit's tarball made here, on this host's release, byte for byte.
  there="$(sha256sum "$root"/src/build/deb/orvo-sudoku_*.orig.tar.xz | cut -d' ' -f1)"
  here="$(bash scripts/make-orig.sh "$commit" "$work/orig-host" | cut -d' ' -f1)"
  echo "   orig tarball on $release: $there"
  echo "   orig tarball on $(. /etc/os-release && echo "$VERSION_CODENAME") (this host): $here"
  [ "$there" = "$here" ] || { echo "FAIL: the orig tarballs differ" >&2; exit 1; }
fi
echo "ci in $release chroot: ok"
