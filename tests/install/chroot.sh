# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the chroot scripts: a fresh Debian 12 minbase chroot at $root
# (logs in $work), from the mirror this machine uses, with proc, sys and dev
# mounted. The caller calls drop_chroot in its EXIT trap.
sources=/etc/apt/sources.list.d/debian.sources
mirror="$(awk '/^URIs:/ {print $2; exit}' "$sources")"
mounts=()

# Unmounts what was mounted and removes the chroot (KEEP=1 keeps it).
drop_chroot() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" || umount -l "${mounts[i]}" || true
  done
  mounts=()
  if [ "${KEEP:-0}" != 1 ] && [ -d "$root" ]; then rm -rf --one-file-system "$root"; fi
}

# Removes what a previous run left, then debootstraps and mounts.
fresh_chroot() {
  if [ -d "$root" ]; then
    for m in proc sys dev tmp/.X11-unix; do
      if mountpoint -q "$root/$m"; then umount -l "$root/$m"; fi
    done
    rm -rf --one-file-system "$root"
  fi
  mkdir -p "$work"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; exit 1; }
  rm -f "$root/etc/apt/sources.list"
  cp "$sources" "$root/etc/apt/sources.list.d/debian.sources"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc" && mounts+=("$root/proc")
  mount --bind /sys "$root/sys" && mounts+=("$root/sys")
  mount --bind /dev "$root/dev" && mounts+=("$root/dev")
}
