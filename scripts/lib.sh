# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the scripts of this repository for the pieces they share:
#   source "$(dirname "$0")/../scripts/lib.sh"   (or the path from the caller)

# A command as root: through sudo when not root already.
orvo_as_root() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# apt-get as root, without questions, waiting for another apt's lock rather
# than failing at once.
orvo_apt_get() {
  orvo_as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"
}

# Installs those of the given Debian packages that are not installed yet, and
# nothing when all are: apt is only called for what is missing.
orvo_install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  orvo_apt_get update
  orvo_apt_get install -y --no-install-recommends "${missing[@]}"
}

# A clean clone of a commit of the repository at SOURCE into DEST, checked out
# detached: the committed tree, not the working tree's uncommitted changes.
#   orvo_clone_commit SOURCE COMMIT DEST
orvo_clone_commit() {
  git clone -q --no-checkout "$1" "$3"
  git -C "$3" checkout -q --detach "$2"
}
