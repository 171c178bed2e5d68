#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the source and binary Debian packages from a clean clone of the
# committed tree (HEAD, not the working tree's uncommitted changes) and checks them:
#   bash scripts/build-deb.sh          # DEB_BUILD_OPTIONS=nocheck skips the tests
# Installs the packaging tools and the Build-Depends (apt), makes the upstream
# tarball with scripts/make-orig.sh (git archive of the tree without debian/),
# builds with dpkg-buildpackage -us -uc in build/deb/src, leaves the .dsc,
# .orig.tar.xz, .debian.tar.xz, .deb, .changes and .buildinfo in build/deb/,
# compares the package's files with what cmake --install puts in place, runs
# hardening-check on its programs where devscripts is installed, then lintian
# --pedantic on all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root="$PWD"
out="$root/build/deb"

orvo_install_missing build-essential dpkg-dev debhelper lintian git

rm -rf "$out"
mkdir -p "$out"
commit="$(git rev-parse HEAD)"
orvo_clone_commit "$root" "$commit" "$out/src"
cd "$out/src"
orvo_apt_get build-dep -y --no-install-recommends ./

version="$(dpkg-parsechangelog -S Version)"
upstream="${version%-*}"
arch="$(dpkg --print-architecture)"
# The upstream tarball: the tree as upstream tags it, without the packaging,
# the same bytes on any release (debian/README.source); its version is the
# project's own, which the changelog's must match.
orig="$(bash scripts/make-orig.sh "$commit" "$out")"
echo "orig tarball: $orig"
[ -f "$out/orvo-sudoku_$upstream.orig.tar.xz" ] ||
  { echo "debian/changelog's upstream version $upstream is not CMakeLists.txt's" >&2; exit 1; }
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}"
dpkg-buildpackage -us -uc
cd "$out"
deb="orvo-sudoku_${version}_${arch}.deb"
changes="orvo-sudoku_${version}_${arch}.changes"
ls -l "$deb"

# Hardening comes from dpkg-buildflags alone (debian/rules turns the project's
# own flags off): both programs must still show PIE, stack protector, full RELRO
# and BIND_NOW, and no missing stack clash protection where this release's
# dpkg-buildflags gives it (Debian 13, not 12). Control flow integrity is shown,
# not judged: on Debian 13 the linked programs carry no CET marking although
# every object of ours is compiled with -fcf-protection. Fortify must show in
# sudoku-engine; the game's only fortifiable calls (memcpy, memmove inside Qt's
# inline code) have sizes known only at run time, which level 2 cannot check,
# so hardening-check finds "only unprotected functions" there with or without
# the flag. hardening-check is in devscripts, which this script does not install.
if command -v hardening-check >/dev/null; then
  mkdir -p hardening
  dpkg-deb -x "$deb" hardening
  # Its exit status counts what is judged below otherwise.
  report="$( (hardening-check hardening/usr/games/orvo-sudoku hardening/usr/games/sudoku-engine ||
    true) | sed 's|^hardening/|/|')"
  rm -rf hardening
  echo "$report"
  cflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CFLAGS)"
  required="Position Independent Executable|Stack protected|Read-only relocations|Immediate binding"
  optional=""
  case "$cflags" in *-fstack-clash-protection*) optional+="|Stack clash protection" ;; esac
  # Stack clash protection shows only in functions with large or variable frames:
  # "unknown" (none found) passes, "no" does not.
  failed="$(awk -v required="^ ($required): " -v optional="^ (${optional#|}): " '
    /^[^ ]/ { program = $0 }
    $0 ~ required && $0 !~ /: yes/ { print program $0 }
    optional != "^ (): " && $0 ~ optional && $0 ~ /: no/ { print program $0 }
    program ~ /sudoku-engine/ && /^ Fortify Source functions: / && !/: yes/ { print program $0 }
  ' <<<"$report")"
  [ -z "$failed" ] || { echo "hardening-check failed: $failed" >&2; exit 1; }
  echo "hardening-check: ok"
else
  echo "hardening-check: not installed (devscripts), skipped"
fi

# The package ships what cmake --install installs under /usr, plus Debian's
# changelog, copyright and lintian overrides.
expected="$( (sed 's|^|usr/|' "$root/tests/app/installed-files.txt"
  printf 'usr/share/%s\n' doc/orvo-sudoku/changelog.Debian.gz doc/orvo-sudoku/copyright \
    lintian/overrides/orvo-sudoku) | LC_ALL=C sort)"
shipped="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort)"
if [ "$expected" != "$shipped" ]; then
  diff -u <(echo "$expected") <(echo "$shipped") || true
  echo "the package's files differ from tests/app/installed-files.txt" >&2
  exit 1
fi
echo "package files: same as cmake --install"

# Everything lintian knows about the source and binary packages (the .changes
# lists the .dsc and the .debs), infos and pedantic hints included: any tag
# fails. Then once more to list the overrides (those alone never fail).
ls -l "orvo-sudoku_$version.dsc" "orvo-sudoku_$upstream.orig.tar.xz" \
  "orvo-sudoku_$version.debian.tar.xz"
# debian/control follows the Policy of the current stable release (Debian 13);
# Debian 12's lintian knows Policy only up to 4.6.2 and would call that version
# newer than any it knows, so there, and only there, that one tag is let pass.
suppress=()
standards="$(sed -n 's/^Standards-Version: *//p' src/debian/control)"
if ! grep -qF "\"$standards" /usr/share/lintian/data/debian-policy/releases.json; then
  suppress=(--suppress-tags newer-standards-version)
fi
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "${suppress[@]}" "$changes"
echo "lintian: silent on $(grep -cE '\.(dsc|deb)$' <(sed -n '/^Files:/,/^[^ ]/p' "$changes")) files; overrides:"
lintian --pedantic --display-info --show-overrides --fail-on none "$changes" | grep -E '^[NO]: ' || true

