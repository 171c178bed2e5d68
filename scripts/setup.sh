#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing the game needs on Debian 12 or 13.
# Quick when everything is already there: apt is only called for missing packages.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

packages=(
  build-essential cmake git pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6test6 libgl-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-thai-tlwg fonts-liberation fonts-dejavu-core fontconfig
  xvfb xauth xdotool imagemagick python3-xlib openbox libxtst-dev
  dbus-daemon at-spi2-core python3-pyatspi
  orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng pulseaudio locales
  appstream appstream-compose desktop-file-utils scdoc librsvg2-bin librsvg2-common
  clang
)
# Packages named after a version that differs between releases: the sanitizer
# runtime belongs to the release's default clang (14 on Debian 12, 19 on 13).
. /etc/os-release
case "${VERSION_CODENAME:-}" in
  bookworm) packages+=(libclang-rt-14-dev) ;;
  trixie) packages+=(libclang-rt-19-dev) ;;
  *)
    echo "setup.sh knows Debian 12 (bookworm) and 13 (trixie), not ${PRETTY_NAME:-this system}" >&2
    exit 1
    ;;
esac
if [ "${ORVO_BENCH_PEERS:-0}" = 1 ]; then
  packages+=(qqwing sgt-puzzles hyperfine valgrind xtrace)
fi

orvo_install_missing "${packages[@]}"

# The screen reader test runs Orca in a Thai session: it speaks its locale's
# language. localedef only when the locale is missing.
if ! locale -a 2>/dev/null | grep -qix 'th_TH.utf8'; then
  orvo_as_root localedef -i th_TH -c -f UTF-8 th_TH.UTF-8
fi
