# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Sourced by the chroot scripts: a fresh minbase chroot of Debian $release
# (bookworm, the default, or trixie) at $root (logs in $work), from the mirrors
# this machine uses, with proc, sys and dev mounted, and in_root to run
# commands there. start_chroot makes it and drops it when the caller exits.
# shellcheck source-path=SCRIPTDIR/../../scripts
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap, chroot, mount)" >&2; exit 1; }
release="${release:-bookworm}"
case "$release" in
  bookworm | trixie) ;;
  *) echo "unknown release '$release': bookworm (Debian 12) or trixie (Debian 13)" >&2; exit 2 ;;
esac
sources=/etc/apt/sources.list.d/debian.sources
# The first URIs is the archive, the one of the -security suite its security mirror.
mirror="$(awk '/^URIs:/ {print $2; exit}' "$sources")"
security="$(awk '/^URIs:/ {u = $2} /^Suites:.*-security/ {print u; exit}' "$sources")"
security="${security:-http://deb.debian.org/debian-security}"
mounts=()

# Unmounts what was mounted and removes the chroot (KEEP=1 keeps it).
drop_chroot() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" || umount -l "${mounts[i]}" || true
  done
  mounts=()
  if [ "${KEEP:-0}" != 1 ] && [ -d "$root" ]; then rm -rf --one-file-system "$root"; fi
}

# Removes what a previous run left, then debootstraps (saying so, and how long
# it took) and mounts.
fresh_chroot() {
  if [ -d "$root" ]; then
    for m in proc sys dev/shm dev run tmp/.X11-unix; do
      if mountpoint -q "$root/$m"; then umount -l "$root/$m"; fi
    done
    rm -rf --one-file-system "$root"
  fi
  mkdir -p "$work"
  orvo_install_missing debootstrap >"$work/debootstrap.log" 2>&1
  echo "== debootstrap --variant=minbase $release from $mirror"
  local t0=$SECONDS
  debootstrap --variant=minbase "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; exit 1; }
  echo "   done in $((SECONDS - t0)) s"
  rm -f "$root/etc/apt/sources.list"
  cat >"$root/etc/apt/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount_chroot
}

# Mounts proc, sys and dev in the chroot at $root, for drop_chroot to unmount;
# also the X servers' socket directory and shared memory (where Wayland
# compositors and their clients allocate buffers and keymaps) as a booted
# system has them: the bind mount of /dev leaves out /dev/shm.
mount_chroot() {
  mount -t proc proc "$root/proc" && mounts+=("$root/proc")
  mount --bind /sys "$root/sys" && mounts+=("$root/sys")
  mount --bind /dev "$root/dev" && mounts+=("$root/dev")
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm" && mounts+=("$root/dev/shm")
  mkdir -p -m 1777 "$root/tmp/.X11-unix"
}

# A booted system's /run holds nothing that packages left for a systemd that
# is not running (GNOME Shell takes /run/systemd/seats for logind on the bus):
# an empty one, once the set-up is done.
mount_empty_run() {
  mount -t tmpfs -o mode=0755,nosuid,nodev run "$root/run" && mounts+=("$root/run")
}

# A fresh chroot, unmounted and removed (unless KEEP=1) when the caller exits.
start_chroot() {
  trap drop_chroot EXIT
  fresh_chroot
}

# start_chroot at build/NAME/root (logs in build/NAME, run from the top of the
# tree), with a clean clone of the committed tree in its /src; commit is the
# commit cloned (HEAD).
#   start_chroot_with_clone NAME
start_chroot_with_clone() {
  work="$PWD/build/$1"
  root="$work/root"
  start_chroot
  commit="$(git rev-parse HEAD)"
  orvo_clone_commit . "$commit" "$root/src"
}

# Runs a command in the chroot with a clean environment: a user's PATH on
# Debian with /usr/games (root's leaves it out), UTF-8, root's home, apt
# without questions, plus the NAME=VALUE words of the array in_root_env.
in_root_env=()
in_root() {
  chroot "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games:/usr/sbin:/sbin \
    LANG=C.UTF-8 HOME=/root TERM=dumb DEBIAN_FRONTEND=noninteractive "${in_root_env[@]}" "$@"
}
